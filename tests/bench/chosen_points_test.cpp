// The firmware as the wizard writes it, at each chosen point of every preset
// in every curve role, on both controllers and polarities: the sparks are
// timed where an angle was chosen and fall at the exit where the curve says
// "нет", at the point's own speed and 1 % above it, and at the point's own
// speed the mean realised advance lies close to the label, for the ticks the
// chip may have: gpsim's 59 us and the data sheets' 60 us. Prints the
// figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "bench/core/bench_project.h"
#include "bench/core/firmware_rig.h"
#include "bench/core/sweep.h"
#include "platform/format.h"
#include "project/curves/angle_tables.h"
#include "tests/bench/project_maker.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace benchtest {
namespace {

struct TickCase {
    const char* name;
    picsim::TimerTiming timing;
};

// The firmware's reload keeps the cycles its interrupt took to start, so its
// tick depends only on how long a write holds the timer: 60 us as the data
// sheets are read, 59 us in gpsim. The longer the tick, the shorter the count
// the firmware measures against the table's anchors.
constexpr TickCase kTicks[] = {
    {"59 us (gpsim)", picsim::kGpsimTiming},
    {"60 us (data sheets)", picsim::kDataSheetTiming},
};
// Degrees from the label at the point's own speed. The steepest preset, №4,
// climbs 1.5 degrees per count from 4000 to 6000 rpm, and the firmware reads
// the table one count below the passage's: with the data sheets' tick that
// leaves it 1.7 degrees early at 5000 rpm.
constexpr double kTolerance = 1.5;
constexpr double kSteepPresetTolerance = 1.8;
constexpr int kSteepPreset = 3;

double ToleranceFor(int preset, const TickCase& tick)
{
    return preset == kSteepPreset && tick.timing == picsim::kDataSheetTiming ? kSteepPresetTolerance : kTolerance;
}

constexpr int kSettle = 3, kRecord = 10;

struct PointFigures {
    double mean = 0;
    int atExit = 0;
};

PointFigures Measure(bench::FirmwareRig& rig, bench::EngineModel& engine, double rpm)
{
    PointFigures figures;
    for (int i = 0; i < kSettle + kRecord; ++i) {
        const bench::PassageRecord record = rig.Run(engine.Next(rpm));
        if (i < kSettle)
            continue;
        EXPECT_EQ(record.sparks.size(), 1u) << rpm;
        if (record.sparks.empty())
            continue;
        figures.atExit += record.sparkTicks.front() == record.exitTick;
        figures.mean += *bench::AdvanceOf(record) / kRecord;
    }
    return figures;
}

TEST(ChosenPoints, EveryPresetGetsItsAnglesInEveryRoleForEveryTick)
{
    for (int k = 0; k < kPresetCount; ++k) {
        const TempDir dir;
        MakePresetRotationProject(dir.path(), k);
        const bench::BenchProject project = LoadMadeProject(dir.path());
        for (const bench::CurveRole role : bench::kCurveRoles) {
            const int preset = PresetInRole(k, static_cast<int>(role));
            const bench::CurveTargets targets = bench::TargetsOf(g_PresetAngleIndex[preset]);
            for (const TickCase& tick : kTicks) {
                SCOPED_TRACE(std::string(g_strPresetNames[preset]) + ", " + bench::CurveName(role) + ", " + tick.name);
                bench::FirmwareRig rig(project.image, project.facts, tick.timing);
                rig.SetControls(bench::ControlsFor(role));
                bench::EngineModel engine({}, bench::kFirstEntryUs, 0, bench::kPhaseWalkUs);
                std::string line = platform::Format("%-26s %-20s", g_strPresetNames[preset], tick.name);
                for (const bench::TargetPoint& target : targets) {
                    for (const double above : {1.0, 1.01}) {
                        const PointFigures figures = Measure(rig, engine, target.rpm * above);
                        SCOPED_TRACE(target.rpm * above);
                        if (!target.degrees) {
                            EXPECT_EQ(figures.atExit, kRecord);
                            continue;
                        }
                        EXPECT_EQ(figures.atExit, 0);
                        if (above > 1.0)
                            continue;
                        EXPECT_NEAR(figures.mean, *target.degrees, ToleranceFor(preset, tick));
                        line += platform::Format(" %s→%.1f", target.label.c_str(), figures.mean);
                    }
                }
                if (role == bench::CurveRole::Default)
                    std::printf("%s\n", line.c_str());
            }
        }
    }
}

}  // namespace
}  // namespace benchtest
