// Seeded mutations of generated sources through the project reader. Under the
// sanitizers any out-of-bounds access or overflow stops the run; the checks
// here are on the shape of every answer.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/cp1251.h"
#include "project/curves/angle_tables.h"
#include "project/curves/table_builder.h"
#include "project/source/project_reader.h"
#include "project/source/source_writer.h"
#include "tests/support/mutator.h"
#include "tests/support/settings_cases.h"

using namespace project;

namespace {

constexpr unsigned kSeed = 20250212;
constexpr int kMutantsPerSeed = 40;

// Sources the wizard writes: each settings record of a sample with presets
// in turn on the three curves.
std::vector<std::string> SeedSources()
{
    const std::vector<WizardSettings> all = test_support::EverySettingsThePagesAllow();
    std::vector<std::string> sources;
    for (std::size_t n = 0; n < all.size(); n += all.size() / 5) {
        CurveState curves[3];
        for (int role = 0; role < 3; ++role) {
            const auto& indexes = g_PresetAngleIndex[(n + role) % kPresetCount];
            curves[role] = {static_cast<int>((n + role) % kPresetCount), indexes, BuildTableText(indexes)};
        }
        std::tm date{};
        date.tm_year = 124;
        date.tm_mday = 1 + static_cast<int>(n % 28);
        sources.push_back(
            platform::Utf8ToCp1251(BuildIgnitionSource(all[n], {&curves[0], &curves[1], &curves[2]}, date).text).bytes);
    }
    return sources;
}

TEST(ProjectReaderFuzz, MutatedSourcesAreReadOrRefusedWithAMessage)
{
    test_support::Mutator mutator(kSeed);
    int refused = 0, edited = 0;
    for (const std::string& seed : SeedSources()) {
        for (int n = 0; n < kMutantsPerSeed; ++n) {
            const std::string mutant = mutator.Mutate(seed);
            const ProjectReading reading = ReadProjectChoices(mutant);
            if (!reading) {
                ++refused;
                EXPECT_TRUE(reading.error().starts_with("Не удалось загрузить настройки из «IGNITION.ASM»: "))
                    << reading.error();
                continue;
            }
            const SourceMatch& match = reading->match;
            if (match.origin != SourceOrigin::kEditedByHand) {
                EXPECT_EQ(match.differingLines, 0u);
                continue;
            }
            ++edited;
            const auto lines = static_cast<std::size_t>(std::count(mutant.begin(), mutant.end(), '\n')) + 1;
            EXPECT_GE(match.differingLines, 1u);
            EXPECT_EQ(match.firstDifferences.size(), std::min(match.differingLines, kShownDifferences));
            for (const LineDifference& difference : match.firstDifferences) {
                EXPECT_GE(difference.line, 1u);
                EXPECT_LE(difference.line, lines);
                EXPECT_FALSE(ShownDifference(difference).empty());
            }
        }
    }
    // Both ways out were taken, or the mutations reach too little.
    EXPECT_GT(refused, 0);
    EXPECT_GT(edited, 0);
}

}  // namespace
