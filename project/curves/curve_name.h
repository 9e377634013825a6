#pragma once
// The name a curve goes by wherever it is shown: its preset's name while it
// holds that preset's options, otherwise the user's own curve with the preset
// it started from, "своя (от №2 ОППОЗИТ)". The preset list keeps the bare
// names; the curve page, the summary and the reader of the summary all name a
// curve through here.
#include <array>
#include <string>
#include <string_view>

#include "project/curves/curve_state.h"

namespace project {

// How the summary names a curve changed from its preset: this version says
// so; the earlier versions wrote the preset's name alone whatever the curve.
enum class CurveNaming {
    kOwnCurve,
    kPresetOnly,
};

inline constexpr std::string_view kOwnCurvePrefix = "своя (от ";
inline constexpr std::string_view kOwnCurveSuffix = ")";

// Whether the curve holds exactly the options of preset `preset`.
bool IsPresetCurve(int preset, const std::array<int, kSpeedPointCount>& angleIndex);

// The curve's name; empty when `preset` is not a preset's index.
std::string CurveName(int preset, const std::array<int, kSpeedPointCount>& angleIndex,
                      CurveNaming naming = CurveNaming::kOwnCurve);

// What a name says: the preset's name within it and whether it names the
// user's own curve. Any other text is taken as a preset's name as it stands.
struct NamedPreset {
    std::string_view presetName;
    bool own = false;
};
NamedPreset PresetOfCurveName(std::string_view name);

}  // namespace project
