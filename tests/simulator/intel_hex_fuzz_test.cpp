// Seeded mutations of real images through the HEX reader and the judgement of
// an image as whole. Under the sanitizers any out-of-bounds access or
// overflow stops the run; the checks here are on the shape of every answer.
#include <gtest/gtest.h>

#include "project/image_check.h"
#include "tests/project/firmware/firmware_build.h"
#include "tests/support/file_bytes.h"
#include "tests/support/intel_hex_text.h"
#include "tests/support/mutator.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr unsigned kSeed = 20250213;
constexpr int kMutantsPerSeed = 150;

TEST(IntelHexFuzz, MutatedImagesAreReadOrRefusedWithAMessage)
{
    std::vector<std::string> seeds = {test_support::IntelHexText(test_support::WizardImageWords())};
    for (const std::int32_t mcu : {0, 1}) {
        const TempDir folder;
        const fwtest::BuildRun run = fwtest::WriteAndAssemble(
            folder.path(), {mcu, mcu, project::PROTECT_2000, project::OVERRUN_6000}, fwtest::DistinctPresetCurves());
        ASSERT_EQ(run.assembler.status, 0) << run.assembler.output;
        seeds.push_back(test_support::ReadWholeFile(folder.path() / "IGNITION.hex"));
    }
    test_support::Mutator mutator(kSeed);
    int read = 0, refused = 0;
    for (const std::string& seed : seeds) {
        for (int n = 0; n < kMutantsPerSeed; ++n) {
            const std::string mutant = mutator.Mutate(seed);
            const auto words = picsim::ParseIntelHex(mutant);
            const platform::Expected<void> whole = project::CheckImageIsWhole(mutant, n % 2);
            if (!words) {
                ++refused;
                EXPECT_FALSE(words.error().empty());
                ASSERT_FALSE(whole);
                EXPECT_EQ(whole.error(), words.error());
                continue;
            }
            ++read;
            if (whole)
                EXPECT_TRUE(words->contains(0) && words->contains(picsim::kConfigWordAddress));
            else
                EXPECT_FALSE(whole.error().empty());
        }
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
