#include "bench/core/curve_targets.h"

#include "project/curves/angle_tables.h"
#include "project/curves/curve_graph.h"
#include "project/source/source_writer.h"

using namespace project;

namespace bench {
namespace {

struct RoleRow {
    Controls controls;
    const char* name;
    const char* selectState;
    std::uint32_t tableAddress;
};

constexpr std::array<RoleRow, 3> kRoles = {{
    {{false, false, false, false}, "Характеристика по умолчанию", "SELECT1 и SELECT2 разомкнуты", kTableDefaultAddress},
    {{true, false, false, false}, "Характеристика 1", "SELECT1 замкнут на массу", kTable1Address},
    {{false, true, false, false}, "Характеристика 2", "SELECT2 замкнут на массу, SELECT1 разомкнут", kTable2Address},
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
const char* SelectState(CurveRole role)
{
    return kRoles[static_cast<int>(role)].selectState;
}
std::uint32_t TableAddress(CurveRole role)
{
    return kRoles[static_cast<int>(role)].tableAddress;
}

CurveTargets TargetsOf(const std::array<int, kSpeedPointCount>& angleIndex)
{
    // The angles as the curve page's graph reads them from the labels; graph
    // point 0 is the start point, the speed points follow.
    const GraphAngles angles = CurveGraphAngles(angleIndex);
    CurveTargets targets;
    for (int p = 0; p < kSpeedPointCount; ++p) {
        TargetPoint& target = targets[p];
        target.rpm = g_SpeedPoints[p].rpm;
        target.label = g_SpeedPoints[p].labels[angleIndex[p]];
        if (angles[p + 1] != kNoAngle)
            target.degrees = angles[p + 1];
    }
    return targets;
}

}  // namespace bench
