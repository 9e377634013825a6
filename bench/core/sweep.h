#pragma once
// The bench's sweep: for each curve the firmware carries, the engine runs up
// from a low speed to a high one in steps; at each speed it first settles for
// some passages, then some more are recorded. For each additional function
// the same run is made with its FUNC input grounded, to find the speed at
// which the function acts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/core/curve_targets.h"
#include "bench/core/firmware_rig.h"

namespace bench {

// The chip has finished its start-up long before the first passage.
inline constexpr double kFirstEntryUs = 20000;
// The engine's entries walk over one tick of the firmware (60 us), so that
// each speed's mean is that of every point of the tick, as on a real engine.
inline constexpr double kPhaseWalkUs = 60;

struct SweepSettings {
    int cylinders = kDefaultCylinders;
    int fromRpm = 600;
    int toRpm = 10000;
    int stepRpm = 100;
    int settlePassages = 3;
    int recordPassages = 10;
    double sensorDelayUs = 0;  // the sensor's own delay after the element's edges
    // The chip's timer as the data sheets time it; gpsim's timing gives the
    // shortest tick that the firmware may have.
    picsim::TimerTiming timerTiming = picsim::kDataSheetTiming;

    bool operator==(const SweepSettings&) const = default;
};

// The largest step a sweep can take: its whole range at once.
inline int LargestStep(const SweepSettings& settings)
{
    return settings.toRpm - settings.fromRpm;
}

// The speeds that a timing light is most used at, which the check sheet
// lists: every 500 rpm from 1000 to 6000.
inline constexpr int kSheetFromRpm = 1000, kSheetToRpm = 6000, kSheetStepRpm = 500;

// The speeds of a sweep, ascending: every step from `fromRpm` up to `toRpm`,
// and, within that range whatever the step, the curves' nine speed points
// and the check sheet's speeds.
std::vector<int> SweepSpeeds(const SweepSettings& settings);

// Advance of a passage's first spark, in crankshaft degrees before top dead
// centre (the element's exit); empty without a spark.
std::optional<double> AdvanceOf(const PassageRecord& passage);

struct SpeedRow {
    int rpm = 0;
    int settle = 0;                       // the first passages, not recorded
    std::vector<PassageRecord> passages;  // settling ones first
    // Over the recorded passages:
    int indexLow = -1, indexHigh = -1;
    std::optional<double> advanceMean, advanceLow, advanceHigh;
    std::optional<double> dwellMs;  // mean coil-on time before the spark
    int withoutSpark = 0;           // passages without any spark
    int extraSparks = 0;            // sparks beyond one per passage
    int firedAtExit = 0;            // passages whose spark came at the element's exit
    bool halted = false;            // the unit stopped taking ticks
    std::uint64_t lostTicks = 0;    // over all the speed's passages, settling ones too
    std::uint64_t watchdogResets = 0;

    bool operator==(const SpeedRow&) const = default;
};

struct CurveRun {
    CurveRole role = CurveRole::Default;
    std::vector<SpeedRow> rows;

    bool operator==(const CurveRun&) const = default;
};

// A FUNC input grounded during a sweep of the default curve.
struct FunctionRun {
    int pin = 1;  // 1 or 2
    FunctionLine line;
    std::vector<SpeedRow> rows;    // ends where the unit halted
    std::optional<int> actsAtRpm;  // the lowest speed at which it acted

    bool operator==(const FunctionRun&) const = default;
};

struct SweepResult {
    SweepSettings settings;
    std::vector<CurveRun> curves;
    std::vector<FunctionRun> functions;
    std::uint64_t instructions = 0;  // simulated, all runs together
    bool cancelled = false;
    std::string fault;  // why the simulated chip stopped running the image, if it did

    bool operator==(const SweepResult&) const = default;
};

// Filled by whoever runs a sweep: progress in speed steps, and a way to stop
// early. Called on the thread that called RunSweep, never on the threads
// that simulate; the steps done only grow.
class SweepProgress {
public:
    virtual ~SweepProgress() = default;
    virtual void Advanced(int done, int total) = 0;
    virtual bool Cancelled() const = 0;
};

// The threads of this machine's cores.
int EveryCore();

// Runs the curves and the functions on up to `threads` threads at once; the
// result is the same for any number.
SweepResult RunSweep(const picsim::ProgramWords& image, const FirmwareFacts& facts, const SweepSettings& settings,
                     SweepProgress* progress = nullptr, int threads = EveryCore());

}  // namespace bench
