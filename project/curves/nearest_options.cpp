#include "project/curves/nearest_options.h"

#include <algorithm>
#include <cmath>

#include "platform/format.h"
#include "project/curves/angle_tables.h"
#include "project/curves/curve_graph.h"
#include "project/curves/none_rule.h"

namespace project {

namespace {

// Distances closer than this are equal: a file's decimals, read in binary,
// must not decide which of two options lies nearer.
constexpr double kSameDistance = 1e-9;

int NearestOption(int point, double degrees)
{
    const SpeedPoint& options = g_SpeedPoints[point];
    int best = -1;
    double bestDistance = 0.0, bestAngle = 0.0;
    for (int i = 0; i < static_cast<int>(options.labels.size()); ++i) {
        if (IsNoneOption(point, i))
            continue;
        const double angle = AngleOfLabel(options.labels[i]);
        const double distance = std::abs(angle - degrees);
        const bool nearer = distance < bestDistance - kSameDistance;
        const bool tieButSmaller = distance <= bestDistance + kSameDistance && angle < bestAngle;
        if (best < 0 || nearer || tieButSmaller) {
            best = i;
            bestDistance = distance;
            bestAngle = angle;
        }
    }
    return best;
}

int OptionFor(int point, const AskedAngle& asked)
{
    return asked.degrees ? NearestOption(point, *asked.degrees) : 0;  // "нет" is option 0 where offered
}

// The options with angles, lowest first: every one but "нет".
std::pair<int, int> AngleOptions(int point)
{
    const int count = static_cast<int>(g_SpeedPoints[point].labels.size());
    return {OffersNone(point) ? 1 : 0, count - 1};
}

}  // namespace

std::pair<std::string, std::string> OptionSpan(int point)
{
    const auto [lowest, highest] = AngleOptions(point);
    return {g_SpeedPoints[point].labels[lowest], g_SpeedPoints[point].labels[highest]};
}

bool IsFarBeyondOptions(int point, double degrees)
{
    const auto [lowest, highest] = OptionSpan(point);
    return !(degrees >= AngleOfLabel(lowest) - kFarthestBeyondOptions &&
             degrees <= AngleOfLabel(highest) + kFarthestBeyondOptions);
}

TakenCurve TakeNearestOptions(const AskedCurve& asked)
{
    std::array<int, kSpeedPointCount> nearest{};
    for (int p = 0; p < kSpeedPointCount; ++p)
        nearest[p] = OptionFor(p, asked[p]);
    TakenCurve taken;
    taken.angleIndex = WithNoneRule(nearest);
    const auto preset = std::ranges::find(g_PresetAngleIndex, taken.angleIndex);
    if (preset != g_PresetAngleIndex.end())
        taken.preset = static_cast<int>(preset - g_PresetAngleIndex.begin());
    for (int p = 0; p < kSpeedPointCount; ++p) {
        const int option = taken.angleIndex[p];
        const bool none = IsNoneOption(p, option);
        const bool same =
            asked[p].degrees ? !none && AngleOfOption(p, option) == *asked[p].degrees : none;
        if (!same)
            taken.changes.push_back({p, asked[p].text, g_SpeedPoints[p].labels[option], option != nearest[p]});
    }
    return taken;
}

std::string CurveChangesMessage(const std::string& fileName, const std::vector<CurveChange>& changes)
{
    std::string message = "Кривая из «" + fileName + "» загружена с изменениями:";
    for (const CurveChange& change : changes) {
        const int rpm = g_SpeedPoints[change.point].rpm;
        message += platform::Format("\n%d об/мин: %s → %s", rpm, change.asked.c_str(), change.taken.c_str());
        if (change.byNoneRule)
            message += platform::Format(" (на %d об/мин уже «нет»)", g_SpeedPoints[change.point - 1].rpm);
        else
            message += " (ближайший из возможных)";
    }
    return message;
}

}  // namespace project
