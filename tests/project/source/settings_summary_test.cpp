#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "project/curves/angle_tables.h"
#include "project/source/settings_summary.h"

using namespace project;

namespace {

// The curve pages as the wizard starts them: default curve on preset 1,
// curve 1 on preset 0, curve 2 on preset 2.
struct StartCurves {
    CurveState curveDefault{1, g_PresetAngleIndex[1], {}};
    CurveState curve1{0, g_PresetAngleIndex[0], {}};
    CurveState curve2{2, g_PresetAngleIndex[2], {}};
    WizardCurves roles() const { return {&curveDefault, &curve1, &curve2}; }
};

constexpr WizardSettings kStartSettings = {0, 0, ENGINE_STOP, WARMING_SPARK};

const std::string kDefaultSummary =
    "микроконтроллер - PIC16F84 и его модификации\n"
    "\n"
    "конфигурация шторки - АКТИВНЫЙ ЭЛЕМЕНТ - МЕТАЛЛИЧЕСКИЙ ЛЕПЕСТОК\n"
    "\n"
    "график по умолчанию - №2 ОППОЗИТ\n"
    "        углы опережения - 3.3  19.5  30.5  35.1  38.2  40.7  40.0  нет  нет\n"
    "\n"
    "график 1 - №1 ОППОЗИТ\n"
    "        углы опережения - 2.2  12.3  21.8  26.3  27.3  27.9  27.5  нет  нет\n"
    "\n"
    "график 2 - №3 ОППОЗИТ\n"
    "        углы опережения - 6.5  28.2  39.3  43.9  45.5  45.0  45.0  нет  нет\n"
    "\n"
    "дополнительная функция 1 - ДВИГАТЕЛЬ-СТОП\n"
    "\n"
    "дополнительная функция 2 - ПРОГРЕВ СВЕЧЕЙ\n";

TEST(SettingsSummary, DefaultRun)
{
    const StartCurves curves;
    EXPECT_EQ(BuildSettingsSummary(kStartSettings, curves.roles()), kDefaultSummary);
}

// Each case changes the start settings and replaces one stretch of the default text.
struct ScalarCase {
    const char* name;
    WizardSettings settings;
    std::string from;
    std::string to;
};

TEST(SettingsSummary, ScalarValuesAndOutOfRangeValues)
{
    // clang-format off
    const ScalarCase cases[] = {
        {"PIC16F628", {1, 0, 1, 2}, "PIC16F84 и", "PIC16F628 и"},
        {"cut-out shutter", {0, 1, 1, 2}, "МЕТАЛЛИЧЕСКИЙ ЛЕПЕСТОК", "ВЫРЕЗ В МЕТАЛЛЕ"},
        {"both functions none", {0, 0, 0, 0}, "ДВИГАТЕЛЬ-СТОП\n\nдополнительная функция 2 - ПРОГРЕВ СВЕЧЕЙ\n",
         "ОТСУТСТВУЕТ\n\nдополнительная функция 2 - ОТСУТСТВУЕТ\n"},
        {"rev limits", {0, 0, 9, 5}, "ДВИГАТЕЛЬ-СТОП\n\nдополнительная функция 2 - ПРОГРЕВ СВЕЧЕЙ\n",
         "ОГРАНИЧЕНИЕ ОБОРОТОВ 6000 ОБ/МИН\n\nдополнительная функция 2 - ОГРАНИЧЕНИЕ ОБОРОТОВ 3000 ОБ/МИН\n"},
        {"protections", {0, 0, 3, 4}, "ДВИГАТЕЛЬ-СТОП\n\nдополнительная функция 2 - ПРОГРЕВ СВЕЧЕЙ\n",
         "ЗАЩИТА 1500 ОБ/МИН\n\nдополнительная функция 2 - ЗАЩИТА 2000 ОБ/МИН\n"},
        // Out of range: the value and its line end go, the label stays.
        {"McuType 2", {2, 0, 1, 2}, "PIC16F84 и его модификации\n\n", "\n"},
        {"McuType -1", {-1, 0, 1, 2}, "PIC16F84 и его модификации\n\n", "\n"},
        {"ModulatorType 2", {0, 2, 1, 2}, "АКТИВНЫЙ ЭЛЕМЕНТ - МЕТАЛЛИЧЕСКИЙ ЛЕПЕСТОК\n\n", "\n"},
        {"Function1 10", {0, 0, 10, 2}, "ДВИГАТЕЛЬ-СТОП\n\n", "\n"},
        {"Function2 -1", {0, 0, 1, -1}, "ПРОГРЕВ СВЕЧЕЙ\n", ""},
    };
    // clang-format on
    const StartCurves curves;
    for (const ScalarCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected = kDefaultSummary;
        const std::size_t at = expected.find(c.from);
        ASSERT_NE(at, std::string::npos);
        expected.replace(at, c.from.size(), c.to);
        EXPECT_EQ(BuildSettingsSummary(c.settings, curves.roles()), expected);
    }
}

TEST(SettingsSummary, CurvesShowTheirNameAndNineFields)
{
    StartCurves curves;
    curves.curve1 = {5, g_PresetAngleIndex[5], {}};        // "№6 ИЖ": all nine points set
    curves.curve2 = {3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {}};  // chosen by hand after preset 3
    // This version names a curve changed by hand as the user's own; the
    // earlier versions wrote the preset's name alone.
    const struct {
        CurveNaming naming;
        const char* curve2;
    } cases[] = {{CurveNaming::kOwnCurve, "график 2 - своя (от №4 УКТУС 2 (приближённо))\n"},
                 {CurveNaming::kPresetOnly, "график 2 - №4 УКТУС 2 (приближённо)\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curve2);
        const std::string text = BuildSettingsSummary(kStartSettings, curves.roles(), c.naming);
        EXPECT_NE(text.find("график 1 - №6 ИЖ\n"
                            "        углы опережения - 7.6  12.3  15.3  17.6  18.2  19.3  20.0  20.0  21.2\n"),
                  std::string::npos);
        EXPECT_NE(text.find(std::string(c.curve2) +
                            "        углы опережения - -1.5  0.0  0.0  0.0  нет  нет  нет  нет  нет\n"),
                  std::string::npos);
    }
    EXPECT_EQ(BuildSettingsSummary(kStartSettings, curves.roles()),
              BuildSettingsSummary(kStartSettings, curves.roles(), CurveNaming::kOwnCurve));
}

TEST(SettingsSummary, LinesEndWithLfOnly)
{
    const StartCurves curves;
    for (const WizardSettings& settings : {kStartSettings, WizardSettings{1, 1, 0, 9}}) {
        const std::string text = BuildSettingsSummary(settings, curves.roles());
        EXPECT_EQ(text.find('\r'), std::string::npos);
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16);
        EXPECT_EQ(BuildSettingsSummary(settings, curves.roles()), text) << "built twice";
    }
}

// Curve data that the pages never produce: the summary leaves the text out
// instead of reading outside its lists.
TEST(SettingsSummary, MissingCurveOrBadIndexesLeaveTheirTextOut)
{
    StartCurves curves;
    curves.curve1 = {8, {0, 0, 0, 0, 0, 0, 0, 0, 14}, {}};
    WizardCurves roles = curves.roles();
    roles.curve2 = nullptr;
    const std::string text = BuildSettingsSummary(kStartSettings, roles);
    EXPECT_NE(text.find("\nграфик 1 - \n        углы опережения - -1.5  0.0  0.0  0.0  нет  нет  нет  нет  \n"),
              std::string::npos);
    EXPECT_NE(text.find("\nграфик 2 - \nдополнительная функция 1 - "), std::string::npos);
}

}  // namespace
