#include "project/curves/curve_name.h"

#include "project/curves/angle_tables.h"

namespace project {

bool IsPresetCurve(int preset, const std::array<int, kSpeedPointCount>& angleIndex)
{
    return preset >= 0 && preset < kPresetCount && g_PresetAngleIndex[preset] == angleIndex;
}

std::string CurveName(int preset, const std::array<int, kSpeedPointCount>& angleIndex, CurveNaming naming)
{
    if (preset < 0 || preset >= kPresetCount)
        return {};
    if (naming == CurveNaming::kPresetOnly || IsPresetCurve(preset, angleIndex))
        return g_strPresetNames[preset];
    std::string name(kOwnCurvePrefix);
    name += g_strPresetNames[preset];
    name += kOwnCurveSuffix;
    return name;
}

NamedPreset PresetOfCurveName(std::string_view name)
{
    if (name.size() > kOwnCurvePrefix.size() + kOwnCurveSuffix.size() && name.starts_with(kOwnCurvePrefix) &&
        name.ends_with(kOwnCurveSuffix))
        return {name.substr(kOwnCurvePrefix.size(), name.size() - kOwnCurvePrefix.size() - kOwnCurveSuffix.size()),
                true};
    return {name, false};
}

}  // namespace project
