#include "bench/core/curve_targets.h"

#include <charconv>
#include <string_view>

#include "wizard/curves/angle_tables.h"

namespace bench {
namespace {

struct RoleRow {
    Controls controls;
    const char* name;
    std::uint32_t tableAddress;
};

constexpr std::array<RoleRow, 3> kRoles = {{
    {{false, false, false, false}, "Характеристика по умолчанию", 0x0300},
    {{true, false, false, false}, "Характеристика 1", 0x0100},
    {{false, true, false, false}, "Характеристика 2", 0x0200},
}};

}  // namespace

Controls ControlsFor(CurveRole role)
{
    return kRoles[static_cast<int>(role)].controls;
}
const char* CurveName(CurveRole role)
{
    return kRoles[static_cast<int>(role)].name;
}
std::uint32_t TableAddress(CurveRole role)
{
    return kRoles[static_cast<int>(role)].tableAddress;
}

CurveTargets TargetsOf(const std::array<int, kSpeedPointCount>& angleIndex)
{
    CurveTargets targets;
    for (int p = 0; p < kSpeedPointCount; ++p) {
        const SpeedPoint& point = g_SpeedPoints[p];
        TargetPoint& target = targets[p];
        target.rpm = point.rpm;
        const int index = angleIndex[p];
        const bool known = index >= 0 && index < static_cast<int>(point.labels.size());
        const std::string_view label = known ? point.labels[index] : "?";
        target.label.assign(label.begin(), label.end());
        double degrees = 0;
        if (known &&
            std::from_chars(label.data(), label.data() + label.size(), degrees).ptr == label.data() + label.size())
            target.degrees = degrees;
    }
    return targets;
}

}  // namespace bench
