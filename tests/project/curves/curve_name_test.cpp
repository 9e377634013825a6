#include <gtest/gtest.h>

#include "project/curves/angle_tables.h"
#include "project/curves/curve_name.h"

using namespace project;

using CurveOptions = std::array<int, kSpeedPointCount>;

namespace {

CurveOptions ChangedAt1000(int preset)
{
    CurveOptions angles = g_PresetAngleIndex[preset];
    angles[0] = angles[0] == 0 ? 1 : 0;
    return angles;
}

}  // namespace

TEST(CurveName, APresetLeftAloneGoesByItsNameAChangedOneIsTheUsersOwnFromIt)
{
    const struct {
        const char* what;
        int preset;
        CurveOptions angles;
        CurveNaming naming;
        std::string name;
    } cases[] = {
        {"preset 2 as it is", 1, g_PresetAngleIndex[1], CurveNaming::kOwnCurve, "№2 ОППОЗИТ"},
        {"preset 2 changed", 1, ChangedAt1000(1), CurveNaming::kOwnCurve, "своя (от №2 ОППОЗИТ)"},
        {"preset 4 changed", 3, ChangedAt1000(3), CurveNaming::kOwnCurve, "своя (от №4 УКТУС 2 (приближённо))"},
        {"another preset's curve", 0, g_PresetAngleIndex[5], CurveNaming::kOwnCurve, "своя (от №1 ОППОЗИТ)"},
        {"the earlier versions' naming", 1, ChangedAt1000(1), CurveNaming::kPresetOnly, "№2 ОППОЗИТ"},
        {"no such preset", kPresetCount, g_PresetAngleIndex[0], CurveNaming::kOwnCurve, ""},
        {"a negative preset", -1, g_PresetAngleIndex[0], CurveNaming::kOwnCurve, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CurveName(c.preset, c.angles, c.naming), c.name);
    }
}

TEST(CurveName, EveryNameGivesBackItsPresetAndWhetherTheCurveIsOwn)
{
    for (int preset = 0; preset < kPresetCount; ++preset) {
        SCOPED_TRACE(preset);
        for (const CurveOptions& angles : {g_PresetAngleIndex[preset], ChangedAt1000(preset)}) {
            const std::string name = CurveName(preset, angles);
            const NamedPreset named = PresetOfCurveName(name);
            EXPECT_EQ(named.presetName, g_strPresetNames[preset]);
            EXPECT_EQ(named.own, !IsPresetCurve(preset, angles));
        }
    }
    // Anything else is a preset's name as it stands, to be checked as one.
    for (const char* text : {"своя (от )", "своя (от №2 ОППОЗИТ", "СВОЯ (от №2 ОППОЗИТ)", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(PresetOfCurveName(text).presetName, text);
        EXPECT_FALSE(PresetOfCurveName(text).own);
    }
}
