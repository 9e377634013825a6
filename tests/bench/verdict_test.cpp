// The verdict on the chosen curves: a project of the earlier rule (its cliff
// at each curve's last point) is named as such with its missed points, a
// "нет" point that gets a timed spark is a miss, a realised advance beyond
// the tolerance is a miss, and the sensor's own delay makes every spark later
// by its angle; the report's own run passes on every preset in every role.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "bench/core/bench_project.h"
#include "bench/core/bench_run.h"
#include "bench/core/judge.h"
#include "bench/core/sweep.h"
#include "project/curves/angle_tables.h"
#include "tests/bench/project_maker.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace benchtest {
namespace {

using bench::CurveRole;

// Only the nine speed points and a few speeds between them.
bench::SweepSettings PointSettings()
{
    bench::SweepSettings settings;
    settings.stepRpm = 4700;
    settings.transients.standardCases = false;
    return settings;
}

bool Missed(const bench::Verdict& verdict, CurveRole role, int rpm)
{
    return std::any_of(verdict.misses.begin(), verdict.misses.end(),
                       [&](const bench::PointMiss& m) { return m.role == role && m.rpm == rpm; });
}

// The default project as the wizard's first version wrote it: its tables hold
// zeros just below 7000 rpm, its firmware fires at the tick its count reaches
// the value.
TEST(Verdict, AProjectOfTheFirstVersionIsNamedWithTheCliffsItMisses)
{
    const TempDir dir;
    for (const char* name : {"IGNITION.ASM", "IGNITION.HEX"})
        std::filesystem::copy_file(std::filesystem::path(BENCH_FIXTURES) / "earlier_rule" / name, dir.path() / name);
    const bench::BenchProject project = LoadMadeProject(dir.path());
    const bench::SweepResult sweep = bench::RunSweep(project.image, project.facts, PointSettings());
    const bench::Verdict verdict = bench::Judge(project.image, project.angleIndex, sweep, {}, project.version);

    EXPECT_FALSE(verdict.passed);
    EXPECT_EQ(verdict.version, FirmwareVersion::kFirst);
    ASSERT_FALSE(verdict.findings.empty());
    EXPECT_NE(verdict.findings[0].find("первой версией мастера"), std::string::npos) << verdict.findings[0];
    for (const std::string& finding : verdict.findings) {
        // Judged by its own rule, every spark fell at its table's tick.
        EXPECT_EQ(finding.find("не совпадает"), std::string::npos) << finding;
        EXPECT_EQ(finding.find("по таблице на"), std::string::npos) << finding;
    }
    // The cliff: every spark at the exit where 40.0, 27.5 and 45.0 were chosen.
    for (const CurveRole role : bench::kCurveRoles)
        EXPECT_TRUE(Missed(verdict, role, 7000)) << bench::CurveName(role);
    const auto cliff = std::find_if(verdict.findings.begin(), verdict.findings.end(), [](const std::string& f) {
        return f.rfind("Характеристика 1, 7000 об/мин: метка 27.5°", 0) == 0;
    });
    ASSERT_NE(cliff, verdict.findings.end());
    EXPECT_NE(cliff->find("искра при выходе элемента в 10 из 10 проходов"), std::string::npos) << *cliff;
}

// The project of the version before the prediction, as that version wrote
// it: every spark at its table's tick and the chosen points met, but through
// the slow-downs it fires early; the verdict names each curve's worst band
// and says which version made it.
TEST(Verdict, AProjectOfTheMeasuredCountVersionFailsByItsOverAdvanceWhenTheShaftSlows)
{
    const bench::BenchProject project = LoadMadeProject(std::filesystem::path(BENCH_FIXTURES) / "measured_count");
    bench::BenchSettings settings;
    settings.sweep.stepRpm = 200;
    const bench::BenchRun run = bench::RunBench(project, settings);
    EXPECT_FALSE(run.verdict.passed);
    EXPECT_EQ(run.verdict.version, FirmwareVersion::kMeasuredCount);
    EXPECT_TRUE(run.verdict.misses.empty());
    ASSERT_FALSE(run.verdict.findings.empty());
    for (const std::string& finding : run.verdict.findings)
        EXPECT_NE(finding.find("в среднем раньше установившейся кривой больше допуска 4.0°"), std::string::npos)
            << finding;
    const auto clutch =
        std::find_if(run.verdict.findings.begin(), run.verdict.findings.end(), [](const std::string& f) {
            return f.rfind("Характеристика по умолчанию: сцепление −20 000 об/мин/с, 180°: +", 0) == 0;
        });
    ASSERT_NE(clutch, run.verdict.findings.end());
    EXPECT_NE(clutch->find(" при 1000 об/мин"), std::string::npos) << *clutch;
    ASSERT_FALSE(run.verdict.notes.empty());
    EXPECT_NE(run.verdict.notes[0].find("до предсказания замедления"), std::string::npos) << run.verdict.notes[0];

    // A tolerance as wide as its worst band lets it pass.
    settings.tolerances.transientDegrees = 20;
    EXPECT_TRUE(
        bench::Judge(project.image, project.angleIndex, run.sweep, settings.tolerances, project.version).passed);
}

// The image's configuration word must be the one the source sets: a
// watchdog switched off or another oscillator is a finding; an image built
// for the other controller is said to be that, and nothing else is judged.
TEST(Verdict, AConfigurationWordOtherThanTheSourcesIsNamedAndTheOtherChipsImageSaidToBeIt)
{
    const TempDir dir, other;
    MakeProject(dir.path());
    MakeProject(other.path(), {1, 0, ENGINE_STOP, WARMING_SPARK});
    const bench::BenchProject project = LoadMadeProject(dir.path());
    const bench::SweepResult sweep = bench::RunSweep(project.image, project.facts, PointSettings());
    for (const auto& [word, says] : {std::pair<std::uint16_t, const char*>{0x3FF1, "сторожевой таймер выключен"},
                                     std::pair<std::uint16_t, const char*>{0x3FF4, "генератор LP вместо XT"}}) {
        SCOPED_TRACE(says);
        picsim::ProgramWords image = project.image;
        image[picsim::kConfigWordAddress] = word;
        const bench::Verdict verdict = bench::Judge(image, project.angleIndex, sweep);
        EXPECT_FALSE(verdict.passed);
        ASSERT_EQ(verdict.findings.size(), 1u);
        EXPECT_NE(verdict.findings[0].find(says), std::string::npos) << verdict.findings[0];
    }

    std::filesystem::copy_file(other.path() / "IGNITION.HEX", dir.path() / "IGNITION.HEX",
                               std::filesystem::copy_options::overwrite_existing);
    const bench::BenchProject mixed = LoadMadeProject(dir.path());
    const bench::Verdict verdict =
        bench::Judge(mixed.image, mixed.angleIndex, bench::RunSweep(mixed.image, mixed.facts, PointSettings()));
    EXPECT_FALSE(verdict.passed);
    ASSERT_EQ(verdict.findings.size(), 1u);
    EXPECT_NE(verdict.findings[0].find("образ собран для другого контроллера, не PIC16F84"), std::string::npos)
        << verdict.findings[0];
}

TEST(Verdict, TheWizardsProjectMeetsItsCurvesAndATighterToleranceNamesEachMiss)
{
    const TempDir dir;
    MakeProject(dir.path());
    const bench::BenchProject project = LoadMadeProject(dir.path());
    const bench::SweepResult sweep = bench::RunSweep(project.image, project.facts, PointSettings());

    const bench::Verdict verdict = bench::Judge(project.image, project.angleIndex, sweep);
    EXPECT_TRUE(verdict.passed);
    for (const std::string& finding : verdict.findings)
        ADD_FAILURE() << finding;

    // At 1000 rpm one tick is 0.4°: no curve meets a tolerance of a tenth of a degree everywhere.
    const bench::Verdict tight = bench::Judge(project.image, project.angleIndex, sweep, {0.1});
    EXPECT_FALSE(tight.passed);
    ASSERT_FALSE(tight.misses.empty());
    EXPECT_EQ(tight.findings.size(), tight.misses.size());
    for (std::size_t i = 0; i < tight.misses.size(); ++i) {
        const bench::PointMiss& miss = tight.misses[i];
        EXPECT_EQ(tight.findings[i].rfind(std::string(bench::CurveName(miss.role)) + ", " + std::to_string(miss.rpm) +
                                              " об/мин: метка ",
                                          0),
                  0u)
            << tight.findings[i];
        EXPECT_NE(tight.findings[i].find("больше допуска 0.1°"), std::string::npos) << tight.findings[i];
        EXPECT_LT(miss.rpm, 8000);  // "нет" is judged by where the spark falls, not by a tolerance
    }
}

// What the report runs, at its default sweep and tolerance, on a project for
// each preset in each curve role, on both controllers and shutters.
TEST(Verdict, EveryPresetInEveryRoleMeetsItsCurveInTheReportsRun)
{
    for (int k = 0; k < kPresetCount; ++k) {
        const TempDir dir;
        MakePresetRotationProject(dir.path(), k);
        const bench::BenchRun run = bench::RunBench(LoadMadeProject(dir.path()), bench::BenchSettings{});
        EXPECT_TRUE(run.verdict.passed) << g_strPresetNames[k];
        for (const std::string& finding : run.verdict.findings)
            ADD_FAILURE() << g_strPresetNames[k] << ": " << finding;
    }
}

TEST(Verdict, ATimedSparkWhereTheCurveSaysNoneIsAMiss)
{
    const TempDir dir;
    MakeProject(dir.path());
    bench::BenchProject project = LoadMadeProject(dir.path());
    // At 8000 rpm ("нет" in the default curve) the firmware looks up 19 or 20.
    for (const int index : {19, 20})
        project.image[bench::TableAddress(CurveRole::Default) + 1 + index] = 0x3400 | 3;
    const bench::SweepResult sweep = bench::RunSweep(project.image, project.facts, PointSettings());
    const bench::Verdict verdict = bench::Judge(project.image, project.angleIndex, sweep);
    EXPECT_FALSE(verdict.passed);
    EXPECT_TRUE(Missed(verdict, CurveRole::Default, 8000));
    const auto none = std::find_if(verdict.findings.begin(), verdict.findings.end(), [](const std::string& f) {
        return f.rfind("Характеристика по умолчанию, 8000 об/мин: «нет» — искра по таблице", 0) == 0;
    });
    EXPECT_NE(none, verdict.findings.end());
}

// The sensor's own delay moves both edges the firmware sees: the index stays
// (within the count the tick grid allows), and every spark comes later by the
// delay's angle at that speed.
TEST(SensorDelay, MakesEverySparkLaterByItsAngle)
{
    const TempDir dir;
    MakeProject(dir.path());
    const bench::BenchProject project = LoadMadeProject(dir.path());
    bench::SweepSettings settings;
    settings.fromRpm = 1000;
    settings.toRpm = 6000;
    settings.stepRpm = 2500;
    settings.transients.standardCases = false;
    constexpr double kDelayUs = 150;
    const bench::SweepResult ideal = bench::RunSweep(project.image, project.facts, settings);
    settings.sensorDelayUs = kDelayUs;
    const bench::SweepResult delayed = bench::RunSweep(project.image, project.facts, settings);
    ASSERT_EQ(ideal.curves.size(), delayed.curves.size());
    int compared = 0;
    for (std::size_t c = 0; c < ideal.curves.size(); ++c) {
        for (std::size_t r = 0; r < ideal.curves[c].rows.size(); ++r) {
            const bench::SpeedRow& a = ideal.curves[c].rows[r];
            const bench::SpeedRow& b = delayed.curves[c].rows[r];
            SCOPED_TRACE(a.rpm);
            // The edges fall elsewhere between two ticks: the count may differ by one.
            EXPECT_LE(std::abs(a.indexLow - b.indexLow), 1);
            EXPECT_LE(std::abs(a.indexHigh - b.indexHigh), 1);
            ASSERT_TRUE(a.advanceMean && b.advanceMean);
            const double angle = kDelayUs * bench::DegreesPerMicrosecond(a.rpm);
            // Within the tick the edges now fall in: one tick at most.
            EXPECT_NEAR(*a.advanceMean - *b.advanceMean, angle, 61 * bench::DegreesPerMicrosecond(a.rpm));
            ++compared;
        }
    }
    EXPECT_GE(compared, 9);

    // A delay that large shows at the curves' points as misses.
    const bench::Verdict verdict = bench::Judge(project.image, project.angleIndex, delayed);
    EXPECT_FALSE(verdict.passed);
    EXPECT_TRUE(Missed(verdict, CurveRole::Default, 6000));
}

// A passage whose measured index lies outside the table (a body edited so
// that it reads another register, or a HEX that stores such a value) is a
// named fault, never a read past the table.
TEST(Verdict, AnIndexOutsideTheTableIsNamed)
{
    const TempDir dir;
    MakeProject(dir.path());
    const bench::BenchProject project = LoadMadeProject(dir.path());
    bench::SpeedRow row;
    row.rpm = 1000;
    bench::PassageRecord p;
    p.index = 242;
    p.entryTick = 100;
    p.exitTick = 263;
    p.sparks = {10000};
    p.sparkTicks = {263};
    row.passages = {p};
    bench::SweepResult sweep;
    sweep.curves.push_back({CurveRole::Default, {row}});
    const bench::Verdict verdict = bench::Judge(project.image, project.angleIndex, sweep);
    const auto named = std::find_if(verdict.findings.begin(), verdict.findings.end(), [](const std::string& f) {
        return f.find("индекс 242 вне таблицы") != std::string::npos;
    });
    EXPECT_NE(named, verdict.findings.end());
}

}  // namespace
}  // namespace benchtest
