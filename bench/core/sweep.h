#pragma once
// The bench's sweep: for each curve the firmware carries, the engine runs up
// from a low speed to a high one in steps; at each speed it first settles for
// some passages, then some more are recorded. For each additional function
// the same run is made with its FUNC input grounded, to find the speed at
// which the function acts. Then each curve goes through the transient cases:
// ramps of speed and jitter.
#include <cstddef>
#include <cstdint>
#include <functional>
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

// The engine through changes of speed, besides the steady sweep: each case
// is run on every curve, many times over with the passages falling at other
// moments of the ramp and of the firmware's tick.
struct TransientSettings {
    bool standardCases = true;         // the cases every report runs (TransientCases)
    double jitterPercent = 1;          // of the jitter case at the chosen points
    std::vector<SpeedRamp> userRamps;  // the user's own, start 0
    int runs = 16;                     // of each ramp
    int jitterPassages = 64;           // recorded at each chosen point

    bool operator==(const TransientSettings&) const = default;
};

// A case of the engine's: a ramp (its start left to each run), or, with
// jitter and no rate, the chosen points with that much jitter.
struct TransientCase {
    std::string name;  // as the verdict names it, e.g. "сцепление −20 000 об/мин/с"
    SpeedRamp ramp;
    double jitter = 0;  // a fraction

    bool AtChosenPoints() const { return ramp.rateRpmPerS == 0; }
    bool operator==(const TransientCase&) const = default;
};

// The standard cases (a clutch let in at full throttle, engine braking, a
// throttle snap, jitter at the chosen points), then the user's ramps.
std::vector<TransientCase> TransientCases(const TransientSettings& settings);

// How a ramp is named, e.g. "замедление 4000→2000 об/мин, −15 000 об/мин/с".
std::string RampName(const SpeedRamp& ramp);

struct SweepSettings {
    EngineLayout engine;
    int fromRpm = 600;
    int toRpm = 10000;
    int stepRpm = 100;
    int settlePassages = 3;
    int recordPassages = 10;
    double sensorDelayUs = 0;  // the sensor's own delay after the element's edges
    // The chip's timer as the data sheets time it; gpsim's timing gives the
    // shortest tick that the firmware may have.
    picsim::TimerTiming timerTiming = picsim::kDataSheetTiming;
    TransientSettings transients;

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
// The shaft's speed at a passage's first spark, in rpm; empty without a spark.
std::optional<double> SparkRpm(const PassageRecord& passage);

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

// One case on one curve: every run's passages from the last before its ramp
// on (at the chosen points: the recorded passages of each point in turn).
struct TransientRun {
    CurveRole role = CurveRole::Default;
    std::size_t caseIndex = 0;
    std::vector<std::vector<PassageRecord>> runs;

    bool operator==(const TransientRun&) const = default;
};

struct SweepResult {
    SweepSettings settings;
    picsim::Chip chip = picsim::Chip::Pic16F84;  // the one the image ran on
    std::vector<CurveRun> curves;
    std::vector<FunctionRun> functions;
    std::vector<TransientCase> cases;
    std::vector<TransientRun> transients;  // by case, then by curve role
    std::uint64_t instructions = 0;        // simulated, all runs together
    bool cancelled = false;
    std::string fault;  // why the simulated chip stopped running the image, if it did

    bool operator==(const SweepResult&) const = default;
};

// Filled by whoever runs a sweep: progress in steps (a speed of a steady run,
// a run of a case), and a way to stop
// early. Called on the thread that called RunSweep, never on the threads
// that simulate; the steps done only grow.
class SweepProgress {
public:
    virtual ~SweepProgress() = default;
    virtual void Advanced(int done, int total) = 0;
    virtual bool Cancelled() const = 0;
};

// One steady run from power-up with the inputs set as given, through every
// speed of the sweep, as RunSweep makes each curve's and each function's: it
// ends early when the unit halts, or when `stop`, asked before each speed,
// says so. `speedDone` is told after each speed. Throws std::runtime_error
// when the chip cannot run the image.
struct SteadyRun {
    std::vector<SpeedRow> rows;
    std::uint64_t instructions = 0;
};
SteadyRun RunSteadySpeeds(const picsim::ProgramWords& image, const FirmwareFacts& facts, const SweepSettings& settings,
                          const Controls& controls, const std::function<bool()>& stop = {},
                          const std::function<void()>& speedDone = {});

// The threads of the cores this process may run on.
int EveryCore();

// Runs the curves, the functions and the transient cases on up to `threads`
// threads at once; the result is the same for any number.
SweepResult RunSweep(const picsim::ProgramWords& image, const FirmwareFacts& facts, const SweepSettings& settings,
                     SweepProgress* progress = nullptr, int threads = EveryCore());

}  // namespace bench
