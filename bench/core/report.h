#pragma once
// The sweep's figures as text: a table per curve for the terminal, the
// functions' findings, and the whole sweep as CSV.
#include <array>
#include <optional>
#include <string>

#include "bench/core/curve_targets.h"
#include "bench/core/sweep.h"

namespace bench {

using RoleTargets = std::array<CurveTargets, 3>;

// The target at a speed, when the speed is one of the curve's nine points.
const TargetPoint* TargetAt(const CurveTargets& targets, int rpm);

// Columns: speed, the firmware's index, target label, realised advance (the
// range where passages differ), its difference from the target, dwell.
std::string CurveTableText(const CurveRun& run, const CurveTargets& targets);

// What the additional functions did, with the limit that the wizard chose
// (chosenRpm[pin - 1], 0 where not known).
std::string FunctionsText(const SweepResult& sweep, const std::array<int, 2>& chosenRpm);

// One line per curve and speed; decimal points, whatever the locale.
std::string SweepCsv(const SweepResult& sweep, const RoleTargets& targets);

} // namespace bench
