#pragma once
// The three curves a firmware carries, in the roles its SELECT inputs choose
// them by, and what the bench aims at on each: the angle label chosen at each
// of the nine speed points.
#include <array>
#include <optional>
#include <string>

#include "bench/core/firmware_rig.h"
#include "project/curves/curve_state.h"

namespace bench {

enum class CurveRole { Default, Curve1, Curve2 };
constexpr std::array<CurveRole, 3> kCurveRoles = {CurveRole::Default, CurveRole::Curve1, CurveRole::Curve2};

// The SELECT inputs that choose a curve: none grounded for the default
// curve, SELECT1 for curve 1, SELECT2 alone for curve 2.
Controls ControlsFor(CurveRole role);
// Its name in the reports, e.g. "Характеристика 1".
const char* CurveName(CurveRole role);
// How its SELECT inputs are set, e.g. "SELECT1 замкнут на массу".
const char* SelectState(CurveRole role);
// Program-memory address of its timing table.
std::uint32_t TableAddress(CurveRole role);
// A table begins with its computed jump, then one "retlw" per entry: the
// address of entry `index` of the table at `table`, and the instruction.
constexpr std::uint32_t TableEntryAddress(std::uint32_t table, int index)
{
    return table + 1 + static_cast<std::uint32_t>(index);
}
inline constexpr std::uint16_t kRetlw = 0x3400;

struct TargetPoint {
    int rpm = 0;
    std::string label;              // as the wizard offered it, "нет" included
    std::optional<double> degrees;  // empty for "нет"
};

using CurveTargets = std::array<TargetPoint, project::kSpeedPointCount>;

CurveTargets TargetsOf(const std::array<int, project::kSpeedPointCount>& angleIndex);

}  // namespace bench
