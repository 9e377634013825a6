// The engine model, and the sweep with its verdict on real generated firmware:
// the firmware the wizard writes passes, one wrong table entry fails at the
// speed that meets it, and the functions act where their limits say.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <thread>

#include "bench/core/bench_project.h"
#include "bench/core/judge.h"
#include "bench/core/report.h"
#include "bench/core/sweep.h"
#include "project/curves/table_builder.h"
#include "tests/bench/project_maker.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace benchtest {
namespace {

using bench::CurveRole;

struct EngineCase {
    double rpm;
    int cylinders;
    double elementUs;  // 60 crankshaft degrees
    double periodUs;   // 720 / cylinders degrees
};

TEST(EngineModel, EdgeTimes)
{
    // clang-format off
    const EngineCase cases[] = {
        {1000, 4, 10000, 30000}, {6000, 8, 10000.0 / 6, 2500}, {600, 2, 100000.0 / 6, 100000}, {3000, 6, 10000.0 / 3, 20000.0 / 3},
    };
    // clang-format on
    for (const EngineCase& c : cases) {
        SCOPED_TRACE(c.rpm);
        bench::EngineModel engine({bench::kDefaultStrokes, c.cylinders}, 500);
        const bench::Passage first = engine.Next(c.rpm);
        const bench::Passage second = engine.Next(c.rpm);
        EXPECT_DOUBLE_EQ(first.entry, 500);
        EXPECT_NEAR(first.exit - first.entry, c.elementUs, 1e-6);
        EXPECT_NEAR(first.end - first.entry, c.periodUs, 1e-6);
        EXPECT_DOUBLE_EQ(second.entry, first.end);
        EXPECT_NEAR(second.exit - second.entry, c.elementUs, 1e-6);
    }
    // A change of speed takes effect with the next passage.
    bench::EngineModel engine({}, 0);
    engine.Next(1000);
    EXPECT_NEAR(engine.Next(2000).end, 30000 + 15000, 1e-6);
    // With a walk, each entry lies within it of an even turn's, the element
    // keeps its time, a passage ends where the next enters, and ten passages
    // put two entries into each fifth of the walk.
    bench::EngineModel walking({}, 0, 0, 60);
    std::array<int, 5> fifths{};
    bench::Passage previous;
    for (int i = 0; i < 10; ++i) {
        const bench::Passage p = walking.Next(5000);
        const double offset = p.entry - i * 6000.0;
        ASSERT_GE(offset, 0);
        ASSERT_LT(offset, 60);
        ++fifths[static_cast<int>(offset / 12)];
        EXPECT_NEAR(p.exit - p.entry, 2000, 1e-6);
        if (i > 0) {
            EXPECT_DOUBLE_EQ(p.entry, previous.end);
        }
        previous = p;
    }
    EXPECT_EQ(fifths, (std::array<int, 5>{2, 2, 2, 2, 2}));
    // The sensor output: high with the metal petal in the gap, low with the cut-out.
    EXPECT_TRUE(bench::SensorLevel(true, true));
    EXPECT_FALSE(bench::SensorLevel(false, true));
    EXPECT_FALSE(bench::SensorLevel(true, false));
    EXPECT_TRUE(bench::SensorLevel(false, false));
}

// The moment at which the shaft, turning at `speed(t)` rpm from `from` on, has
// turned `degrees`: a plain step-by-step integration, the crossing placed
// by the last step's own speed.
double IntegratedTime(const std::function<double(double)>& speed, double from, double degrees)
{
    constexpr double kStepUs = 0.5;
    double turned = 0, t = from;
    for (;;) {
        const double step = bench::DegreesPerMicrosecond((speed(t) + speed(t + kStepUs)) / 2) * kStepUs;
        if (turned + step >= degrees)
            return t + kStepUs * (degrees - turned) / step;
        turned += step;
        t += kStepUs;
    }
}

// A ramp's passages against an independent integration of the angle over
// the changing speed: the element's 60 degrees and the way to the next
// entry, whether the ramp starts, runs or ends within a passage, speeding up
// or slowing down, with and without jitter; and the cycle's spacing.
TEST(RampEngine, EveryAngleIsTurnedAtTheSpeedOfItsMoment)
{
    struct Case {
        const char* name;
        bench::EngineLayout engine;
        bench::SpeedRamp ramp;
        double jitter;
    };
    // clang-format off
    const Case cases[] = {
        {"clutch, four-stroke single", {4, 1}, {6000, 1000, -20000, 31000}, 0},
        {"braking, car",               {4, 4}, {7000, 1000, -5000, 9000},   0},
        {"snap, twin two-stroke",      {2, 2}, {1000, 6000, 20000, 45000},  0},
        {"steady",                     {4, 8}, {3000, 3000, 0, 0},          0},
        {"clutch with jitter",         {4, 2}, {6000, 1000, -20000, 20000}, 0.02},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench::RampEngine engine(c.engine, c.ramp, 1000, 0, c.jitter, 7);
        double previousEnd = 1000;
        std::vector<double> factors;
        for (int i = 0; i < 40; ++i) {
            const bench::Passage p = engine.Next();
            const double factor = p.rpm / c.ramp.SpeedAt(p.entry);
            factors.push_back(factor);
            const auto speed = [&](double t) { return factor * c.ramp.SpeedAt(t); };
            EXPECT_DOUBLE_EQ(p.entry, previousEnd);
            EXPECT_NEAR(p.exit, IntegratedTime(speed, p.entry, bench::kElementDegrees), 0.05);
            EXPECT_NEAR(p.end, IntegratedTime(speed, p.entry, c.engine.PassageDegrees()), 0.05);
            const double middle = (p.entry + p.exit) / 2;
            EXPECT_NEAR(p.SpeedAt(middle), speed(middle), 1e-6);
            EXPECT_NEAR(p.DegreesBetween(p.entry, p.exit), bench::kElementDegrees, 1e-6);
            previousEnd = p.end;
        }
        if (c.jitter == 0)
            continue;
        // Each passage its own draw, about as spread as asked.
        double squares = 0;
        for (const double f : factors)
            squares += (f - 1) * (f - 1);
        EXPECT_NEAR(std::sqrt(squares / static_cast<double>(factors.size())), c.jitter, c.jitter / 2);
        bench::RampEngine again(c.engine, c.ramp, 1000, 0, c.jitter, 7);
        EXPECT_EQ(again.Next(), bench::RampEngine(c.engine, c.ramp, 1000, 0, c.jitter, 7).Next());
    }
    EXPECT_DOUBLE_EQ((bench::EngineLayout{2, 3}.PassageDegrees()), 120);
    EXPECT_DOUBLE_EQ((bench::EngineLayout{4, 6}.PassageDegrees()), 120);
}

TEST(Sweep, GeneratedFirmwarePassesForEveryCylinderCount)
{
    const TempDir folder;
    MakeProject(folder.path(), {1, 1, NONE, NONE});
    const bench::BenchProject project = LoadMadeProject(folder.path());
    for (const int cylinders : bench::kCylinderChoices) {
        SCOPED_TRACE(cylinders);
        bench::SweepSettings settings;
        settings.engine.cylinders = cylinders;
        settings.stepRpm = cylinders == bench::kDefaultCylinders ? 100 : 700;
        settings.transients.standardCases = false;
        const bench::SweepResult sweep = bench::RunSweep(project.image, project.facts, settings);
        const bench::Verdict verdict = bench::Judge(project.image, project.angleIndex, sweep);
        EXPECT_TRUE(verdict.passed);
        for (const std::string& finding : verdict.findings)
            ADD_FAILURE() << finding;
        ASSERT_EQ(sweep.curves.size(), 3u);
        for (const bench::CurveRun& run : sweep.curves) {
            EXPECT_EQ(run.rows.size(), bench::SweepSpeeds(settings).size());
            for (const bench::SpeedRow& row : run.rows) {
                EXPECT_EQ(static_cast<int>(row.passages.size()), settings.settlePassages + settings.recordPassages);
                EXPECT_EQ(row.withoutSpark + row.extraSparks, 0);
                ASSERT_TRUE(row.dwellMs);
                EXPECT_GT(*row.dwellMs, 0);
            }
        }
    }
}

TEST(Sweep, WrongTableEntriesFailAtTheSpeedThatMeetsThem)
{
    const TempDir folder;
    MakeProject(folder.path());
    bench::BenchProject project = LoadMadeProject(folder.path());
    bench::SweepSettings settings;
    settings.fromRpm = 1700;
    settings.toRpm = 2300;
    settings.transients.standardCases = false;

    // The default curve's entries that 2000 rpm looks up and no other speed of the sweep does.
    const bench::SweepResult clean = bench::RunSweep(project.image, project.facts, settings);
    ASSERT_EQ(clean.curves.front().role, CurveRole::Default);
    const std::vector<bench::SpeedRow>& rows = clean.curves.front().rows;
    const auto at2000 =
        std::find_if(rows.begin(), rows.end(), [](const bench::SpeedRow& row) { return row.rpm == 2000; });
    ASSERT_NE(at2000, rows.end());
    const int low = at2000->indexLow, high = at2000->indexHigh;
    for (const bench::SpeedRow& row : rows) {
        if (row.rpm != 2000) {
            ASSERT_TRUE(high < row.indexLow || low > row.indexHigh) << row.rpm;
        }
    }
    const auto namesOne = [low, high](const std::string& finding) {
        for (int index = low; index <= high; ++index) {
            const std::string named = "индекс " + std::to_string(index);
            const std::size_t at = finding.find(named);
            if (at != std::string::npos && !std::isdigit(static_cast<unsigned char>(finding[at + named.size()])))
                return true;
        }
        return false;
    };

    const SparkTable table = BuildSparkTable(DefaultCurves().curveDefault).value();
    for (int index = low; index <= high; ++index) {
        const std::uint32_t address = bench::TableAddress(CurveRole::Default) + 1 + index;
        project.image[address] = static_cast<std::uint16_t>(0x3400 | (table[index] + 6));
    }
    std::ofstream(folder / "IGNITION.HEX", std::ios::binary) << IntelHexText(project.image);
    project = LoadMadeProject(folder.path());

    const bench::SweepResult sweep = bench::RunSweep(project.image, project.facts, settings);
    const bench::Verdict verdict = bench::Judge(project.image, project.angleIndex, sweep);
    EXPECT_FALSE(verdict.passed);
    EXPECT_EQ(verdict.version, kCurrentFirmware);
    ASSERT_GE(verdict.findings.size(), 3u);
    EXPECT_EQ(verdict.findings[0].rfind("Характеристика по умолчанию: таблица", 0), 0u) << verdict.findings[0];
    EXPECT_TRUE(namesOne(verdict.findings[0])) << verdict.findings[0];
    // Only passages that looked those entries up fail: at 2000 rpm, and at most
    // the first passage after it, whose count was still measured at 2000 rpm.
    // The spark six ticks late misses the 2000 rpm point's label by far.
    int passageFindings = 0;
    for (std::size_t i = 1; i < verdict.findings.size(); ++i) {
        const std::string& finding = verdict.findings[i];
        if (finding.find("метка") != std::string::npos) {
            EXPECT_EQ(finding.rfind("Характеристика по умолчанию, 2000 об/мин: метка 19.5°", 0), 0u) << finding;
            continue;
        }
        EXPECT_TRUE(namesOne(finding)) << finding;
        ++passageFindings;
    }
    EXPECT_GE(passageFindings, 1);
    EXPECT_LE(passageFindings, 2);
    ASSERT_EQ(verdict.misses.size(), 1u);
    EXPECT_EQ(verdict.misses[0].rpm, 2000);
}

TEST(Sweep, FunctionsActAtTheFirstSpeedWhoseCountReachesTheirLimit)
{
    const TempDir folder;
    MakeProject(folder.path(), {0, 0, OVERRUN_3000, PROTECT_2000});
    const bench::BenchProject project = LoadMadeProject(folder.path());
    bench::SweepSettings settings;
    settings.toRpm = 4000;
    settings.transients.standardCases = false;
    const bench::SweepResult sweep = bench::RunSweep(project.image, project.facts, settings);
    ASSERT_EQ(sweep.functions.size(), 2u);
    const bench::CurveRun& free = sweep.curves[0];  // the default curve, FUNC inputs open
    for (const bench::FunctionRun& run : sweep.functions) {
        SCOPED_TRACE(run.pin);
        const auto reached = std::find_if(free.rows.begin(), free.rows.end(), [&](const bench::SpeedRow& row) {
            return std::any_of(row.passages.begin(), row.passages.end(),
                               [&](const bench::PassageRecord& p) { return p.index > 0 && p.index <= run.line.limit; });
        });
        ASSERT_NE(reached, free.rows.end());
        EXPECT_EQ(run.actsAtRpm, reached->rpm);
    }
    // Protection halts the unit: its run ends at that speed.
    EXPECT_TRUE(sweep.functions[1].rows.back().halted);
    EXPECT_EQ(sweep.functions[1].rows.back().rpm, sweep.functions[1].actsAtRpm);
}

// Every curve and function run, with a function that halts the unit, over
// a few speeds: small enough to run it again and again.
struct SmallSweep {
    SmallSweep()
    {
        MakeProject(folder.path(), {1, 0, ENGINE_STOP, PROTECT_2000});
        project = LoadMadeProject(folder.path());
        settings.toRpm = 3000;
        settings.stepRpm = 400;
        settings.transients.runs = 2;
    }
    TempDir folder;
    bench::BenchProject project;
    bench::SweepSettings settings;
};

TEST(Sweep, SameResultOnOneThreadAndOnSeveral)
{
    const SmallSweep small;
    const bench::SweepResult alone =
        bench::RunSweep(small.project.image, small.project.facts, small.settings, nullptr, 1);
    ASSERT_EQ(alone.curves.size(), 3u);
    ASSERT_EQ(alone.functions.size(), 2u);
    EXPECT_TRUE(alone.functions[1].rows.back().halted);
    for (const int threads : {2, 5, 8}) {
        SCOPED_TRACE(threads);
        const bench::SweepResult parallel =
            bench::RunSweep(small.project.image, small.project.facts, small.settings, nullptr, threads);
        EXPECT_TRUE(parallel == alone);
    }
}

// Records what the sweep reports, and asks it to stop after `stopAfter` steps.
class RecordingProgress : public bench::SweepProgress {
public:
    explicit RecordingProgress(int stopAfter) : m_stopAfter(stopAfter) {}
    void Advanced(int done, int total) override
    {
        steps.push_back(done);
        totals.push_back(total);
        threads.push_back(std::this_thread::get_id());
    }
    bool Cancelled() const override { return !steps.empty() && steps.back() >= m_stopAfter; }

    std::vector<int> steps, totals;
    std::vector<std::thread::id> threads;

private:
    int m_stopAfter;
};

TEST(Sweep, ProgressGrowsOnTheCallersThreadAndAStopEndsEveryRun)
{
    SmallSweep small;
    small.settings.transients.standardCases = false;
    const int runs = 5, total = runs * static_cast<int>(bench::SweepSpeeds(small.settings).size());
    for (const int stopAfter : {total, 2}) {
        SCOPED_TRACE(stopAfter);
        RecordingProgress progress(stopAfter);
        const bench::SweepResult sweep =
            bench::RunSweep(small.project.image, small.project.facts, small.settings, &progress, 3);
        ASSERT_FALSE(progress.steps.empty());
        EXPECT_EQ(std::adjacent_find(progress.steps.begin(), progress.steps.end(), std::greater_equal<>()),
                  progress.steps.end());
        EXPECT_TRUE(std::all_of(progress.totals.begin(), progress.totals.end(), [&](int t) { return t == total; }));
        EXPECT_TRUE(std::all_of(progress.threads.begin(), progress.threads.end(),
                                [](std::thread::id id) { return id == std::this_thread::get_id(); }));
        std::size_t rows = 0;
        for (const bench::CurveRun& run : sweep.curves)
            rows += run.rows.size();
        for (const bench::FunctionRun& run : sweep.functions)
            rows += run.rows.size();
        EXPECT_EQ(progress.steps.back(), static_cast<int>(rows));
        // The protection's run ends where the unit halts, so a whole sweep
        // falls short of the total.
        EXPECT_EQ(sweep.cancelled, stopAfter < total);
        if (sweep.cancelled) {
            EXPECT_LT(rows, static_cast<std::size_t>(total) / 2);
        }
    }
}

}  // namespace
}  // namespace benchtest
