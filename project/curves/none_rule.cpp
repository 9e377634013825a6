#include "project/curves/none_rule.h"

#include <algorithm>

#include "project/curves/angle_tables.h"

namespace project {

bool IsNoneOption(int point, int option)
{
    return g_SpeedPoints[point].values[option] == 0;
}

bool OffersNone(int point)
{
    return std::ranges::find(g_SpeedPoints[point].values, 0) != g_SpeedPoints[point].values.end();
}

bool IsEditablePoint(const CurveOptions& angleIndex, int point)
{
    return point == 0 || !IsNoneOption(point - 1, angleIndex[point - 1]);
}

std::array<int, kSpeedPointCount> WithNoneRule(std::array<int, kSpeedPointCount> angleIndex)
{
    // Each point reads the one before as already ruled, so one "нет" reaches
    // every faster point. A point that can be "нет" has it as option 0.
    for (int p = 1; p < kSpeedPointCount; ++p)
        if (IsNoneOption(p - 1, angleIndex[p - 1]))
            angleIndex[p] = 0;
    return angleIndex;
}

}  // namespace project
