#pragma once
// The verdict on a firmware. Its three tables must be the ones the table
// builder makes from the curves it was generated from; over the whole sweep
// every passage must fire exactly one spark, at the tick that the curve's
// table gives for the passage count the firmware measured (at the element's
// exit where the table says 0 or the moment lies beyond the passage), with
// no lost timer tick and no watchdog reset; and at each of the nine speed
// points of each curve the engine must get the chosen angle: a mean realised
// advance within the tolerance of the label, no spark at the element's exit
// where an angle was chosen, and every spark at the exit where the curve
// says "нет".
#include <array>
#include <string>
#include <vector>

#include "bench/core/sweep.h"
#include "project/curves/table_builder.h"
#include "simulator/intel_hex.h"

namespace bench {

// The option indexes of the three curves, by curve role.
using RoleCurves = std::array<std::array<int, project::kSpeedPointCount>, 3>;

inline constexpr double kDefaultToleranceDegrees = 2.0;
// The tolerance that the command line and the window accept, in degrees.
inline constexpr double kLargestToleranceDegrees = 20.0;

// A speed point where the engine did not get what the curve chose.
struct PointMiss {
    CurveRole role = CurveRole::Default;
    int rpm = 0;
    std::optional<double> realised;  // the mean realised advance, if any spark came
};

struct Verdict {
    bool passed = false;
    // The tables are those of the rule the wizard followed before the last
    // real point of a curve kept its angle (see TableRule::kEarlier), and
    // the firmware is judged by that earlier rule's spark timing.
    bool earlierRule = false;
    std::vector<PointMiss> misses;
    std::vector<std::string> findings;  // one line per table, curve and speed, or point that failed
};

// The entries of a table in the image; an entry that is not a "retlw" reads
// as empty.
std::array<std::optional<int>, project::kSparkTableSize> ImageTable(const picsim::ProgramWords& image,
                                                                    std::uint32_t address);

// The tick at which a passage's spark should fall, by the firmware's rules.
// The firmware fires one tick after its count reaches the table's value; the
// firmware of the earlier rule fired at that tick itself.
long ExpectedSparkTick(const PassageRecord& passage, const project::SparkTable& table, bool earlierRule = false);

Verdict Judge(const picsim::ProgramWords& image, const RoleCurves& curves, const SweepResult& sweep,
              double toleranceDegrees = kDefaultToleranceDegrees);

// What was judged and how it came out, in plain words, one finding a line.
std::string VerdictText(const Verdict& verdict, double toleranceDegrees, double sensorDelayUs);

}  // namespace bench
