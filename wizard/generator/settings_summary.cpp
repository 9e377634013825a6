#include "wizard/generator/settings_summary.h"

#include <array>
#include <span>

#include "wizard/curves/angle_tables.h"

namespace {

// Picks the text for a setting's value; a value outside the list gives none.
template <std::size_t N>
const char* ValueText(const std::array<const char*, N>& texts, long long value)
{
    return value >= 0 && static_cast<unsigned long long>(value) < N ? texts[value] : "";
}

constexpr std::array<const char*, 2> kMcuNames = {
    "PIC16F84 и его модификации\n",
    "PIC16F628 и его модификации\n",
};

constexpr std::array<const char*, 2> kModulatorNames = {
    "АКТИВНЫЙ ЭЛЕМЕНТ - МЕТАЛЛИЧЕСКИЙ ЛЕПЕСТОК\n",
    "АКТИВНЫЙ ЭЛЕМЕНТ - ВЫРЕЗ В МЕТАЛЛЕ\n",
};

constexpr std::array<const char*, 10> kFunctionNames = {
    "ОТСУТСТВУЕТ\n",
    "ДВИГАТЕЛЬ-СТОП\n",
    "ПРОГРЕВ СВЕЧЕЙ\n",
    "ЗАЩИТА 1500 ОБ/МИН\n",
    "ЗАЩИТА 2000 ОБ/МИН\n",
    "ОГРАНИЧЕНИЕ ОБОРОТОВ 3000 ОБ/МИН\n",
    "ОГРАНИЧЕНИЕ ОБОРОТОВ 3500 ОБ/МИН\n",
    "ОГРАНИЧЕНИЕ ОБОРОТОВ 4000 ОБ/МИН\n",
    "ОГРАНИЧЕНИЕ ОБОРОТОВ 5000 ОБ/МИН\n",
    "ОГРАНИЧЕНИЕ ОБОРОТОВ 6000 ОБ/МИН\n",
};

// "график ... - " followed by the preset name, then the nine chosen angles on
// an indented line of their own.
std::string CurveBlock(const char* title, const CurveState* curve)
{
    std::string text = title;
    if (curve == nullptr)
        return text;
    text += ValueText(g_strPresetNames, curve->m_nPreset);
    text += "\n        углы опережения -";
    for (int p = 0; p < kSpeedPointCount; ++p) {
        const std::span<const char* const> labels = g_SpeedPoints[p].labels;
        const int index = curve->m_nAngleIndex[p];
        text += p == 0 ? " " : "  ";
        if (index >= 0 && static_cast<std::size_t>(index) < labels.size())
            text += labels[index];
    }
    return text + "\n";
}

} // namespace

std::string BuildSettingsSummary(const WizardSettings& settings, const WizardCurves& curves)
{
    std::string text;
    text += "микроконтроллер - ";
    text += ValueText(kMcuNames, settings.McuType);
    text += "\n";
    text += "конфигурация шторки - ";
    text += ValueText(kModulatorNames, settings.ModulatorType);
    text += "\n";
    text += CurveBlock("график по умолчанию - ", curves.curveDefault);
    text += "\n";
    text += CurveBlock("график 1 - ", curves.curve1);
    text += "\n";
    text += CurveBlock("график 2 - ", curves.curve2);
    text += "\n";
    text += "дополнительная функция 1 - ";
    text += ValueText(kFunctionNames, settings.Function1);
    text += "\n";
    text += "дополнительная функция 2 - ";
    text += ValueText(kFunctionNames, settings.Function2);
    return text;
}
