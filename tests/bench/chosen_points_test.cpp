// The firmware as the wizard writes it, at each chosen point of every preset
// in every curve role, on both controllers and polarities: the sparks are
// timed where an angle was chosen and fall at the exit where the curve says
// "нет", at the point's own speed and 1 % above it, and at the point's own
// speed the mean realised advance lies close to the label, for the ticks the
// chip may have, from gpsim's 59 us to the data sheets' 61 us. Prints the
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
    double tolerance;  // degrees from the label at the point's own speed
};

// The longer the tick, the shorter the count the firmware measures against
// the table's anchors; with a 61-us tick it is more than one count short, and
// on the steepest preset (№4, a tick less per count between 4000 and 6000
// rpm) that gives up to 2.3 degrees more advance at 5000 rpm.
constexpr TickCase kTicks[] = {
    {"59 us (gpsim)", picsim::kGpsimTiming, 1.5},
    {"61 us (data sheets)", picsim::kDataSheetTiming, 2.5},
};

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
        const CurveChoice curves = {g_PresetAngleIndex[k], g_PresetAngleIndex[(k + 1) % kPresetCount],
                                    g_PresetAngleIndex[(k + 2) % kPresetCount]};
        const TempDir dir;
        MakeProject(dir.path(), {k % 2, k / 2 % 2, NONE, NONE}, curves);
        const bench::BenchProject project = LoadMadeProject(dir.path());
        for (const bench::CurveRole role : bench::kCurveRoles) {
            const int preset = (k + static_cast<int>(role)) % kPresetCount;
            const bench::CurveTargets targets = bench::TargetsOf(g_PresetAngleIndex[preset]);
            for (const TickCase& tick : kTicks) {
                SCOPED_TRACE(std::string(g_strPresetNames[preset]) + ", " + bench::CurveName(role) + ", " + tick.name);
                bench::FirmwareRig rig(project.image, project.facts, tick.timing);
                rig.SetControls(bench::ControlsFor(role));
                bench::EngineModel engine(bench::kDefaultCylinders, 20000);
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
                        EXPECT_NEAR(figures.mean, *target.degrees, tick.tolerance);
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
