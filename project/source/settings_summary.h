#pragma once
// The Russian text that lists every choice made in the wizard. The result page
// shows it, and the source writer puts it into the header of the generated
// file. Lines end with LF alone.
//
// The texts below make up its lines; the summary is built from them and the
// project reader finds the choices by them, so the two cannot drift apart.
#include <array>
#include <string>

#include "project/curves/curve_name.h"
#include "project/curves/curve_state.h"
#include "project/settings/wizard_settings.h"

namespace project {

// Value texts by McuType, ModulatorType and FunctionCode.
inline constexpr std::array<const char*, 2> g_strMcuNames = {
    "PIC16F84 и его модификации",
    "PIC16F628 и его модификации",
};

inline constexpr std::array<const char*, 2> g_strModulatorNames = {
    "АКТИВНЫЙ ЭЛЕМЕНТ - МЕТАЛЛИЧЕСКИЙ ЛЕПЕСТОК",
    "АКТИВНЫЙ ЭЛЕМЕНТ - ВЫРЕЗ В МЕТАЛЛЕ",
};

inline constexpr std::array<const char*, 10> g_strFunctionNames = {
    "ОТСУТСТВУЕТ",
    "ДВИГАТЕЛЬ-СТОП",
    "ПРОГРЕВ СВЕЧЕЙ",
    "ЗАЩИТА 1500 ОБ/МИН",
    "ЗАЩИТА 2000 ОБ/МИН",
    "ОГРАНИЧЕНИЕ ОБОРОТОВ 3000 ОБ/МИН",
    "ОГРАНИЧЕНИЕ ОБОРОТОВ 3500 ОБ/МИН",
    "ОГРАНИЧЕНИЕ ОБОРОТОВ 4000 ОБ/МИН",
    "ОГРАНИЧЕНИЕ ОБОРОТОВ 5000 ОБ/МИН",
    "ОГРАНИЧЕНИЕ ОБОРОТОВ 6000 ОБ/МИН",
};

// What each line begins with; the value follows on the same line.
inline constexpr const char* kSummaryMcuTitle = "микроконтроллер - ";
inline constexpr const char* kSummaryModulatorTitle = "конфигурация шторки - ";
// The curves in the order they are listed: default curve, curve 1, curve 2.
inline constexpr std::array<const char*, 3> kSummaryCurveTitles = {
    "график по умолчанию - ",
    "график 1 - ",
    "график 2 - ",
};
inline constexpr std::array<const CurveState * WizardCurves::*, 3> kSummaryCurveRoles = {
    &WizardCurves::curveDefault,
    &WizardCurves::curve1,
    &WizardCurves::curve2,
};
// The line under a curve's title: its nine labels, 1000 rpm first.
inline constexpr const char* kSummaryAnglesTitle = "        углы опережения - ";
inline constexpr const char* kSummaryAngleSeparator = "  ";
inline constexpr std::array<const char*, 2> kSummaryFunctionTitles = {
    "дополнительная функция 1 - ",
    "дополнительная функция 2 - ",
};

// A setting out of range drops its value text (and that text's line end) but
// keeps the label; the summary itself never fails. A missing curve, or a preset
// or option index that its list does not have, likewise leaves its text out.
// A curve's line names it as `naming` says (see curve_name.h).
std::string BuildSettingsSummary(const WizardSettings& settings, const WizardCurves& curves,
                                 CurveNaming naming = CurveNaming::kOwnCurve);

}  // namespace project
