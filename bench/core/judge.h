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
#include "project/source/firmware_versions.h"
#include "simulator/intel_hex.h"

namespace bench {

// The option indexes of the three curves, by curve role.
using RoleCurves = std::array<std::array<int, project::kSpeedPointCount>, 3>;

inline constexpr double kDefaultToleranceDegrees = 2.0;
// The tolerance that the command line and the window accept, in degrees.
inline constexpr double kLargestToleranceDegrees = 20.0;
// How far ahead of the steady curve the transient cases may fire on average.
inline constexpr double kDefaultTransientToleranceDegrees = 4.0;

struct Tolerances {
    double degrees = kDefaultToleranceDegrees;
    double transientDegrees = kDefaultTransientToleranceDegrees;

    bool operator==(const Tolerances&) const = default;
};

// A speed point where the engine did not get what the curve chose.
struct PointMiss {
    CurveRole role = CurveRole::Default;
    int rpm = 0;
    std::optional<double> realised;  // the mean realised advance, if any spark came
};

struct Verdict {
    bool passed = false;
    project::FirmwareVersion version = project::kCurrentFirmware;
    std::vector<PointMiss> misses;
    std::vector<std::string> findings;  // one line per table, curve and speed, or point that failed
    // By role: the image's table is not the one its curve gives (also a finding).
    std::array<bool, 3> tableDiffers{};
    // What the user should know that is no fault by itself: the version that
    // made the project, sparks that a ramp moved to the element's exit.
    std::vector<std::string> notes;
};

// The entries of a table in the image; an entry that is not a "retlw" reads
// as empty.
std::array<std::optional<int>, project::kSparkTableSize> ImageTable(const picsim::ProgramWords& image,
                                                                    std::uint32_t address);

// The tick at which a passage's spark should fall, by the rules of the
// firmware version.
long ExpectedSparkTick(const PassageRecord& passage, const project::SparkTable& table,
                       project::FirmwareVersion version = project::kCurrentFirmware);

Verdict Judge(const picsim::ProgramWords& image, const RoleCurves& curves, const SweepResult& sweep,
              const Tolerances& tolerances = {}, project::FirmwareVersion version = project::kCurrentFirmware);

// What was judged and how it came out, in plain words, one finding a line.
std::string VerdictText(const Verdict& verdict, const Tolerances& tolerances, double sensorDelayUs);

}  // namespace bench
