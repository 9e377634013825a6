#include "project/source/settings_summary.h"

#include <span>

#include "project/curves/angle_tables.h"

namespace project {

namespace {

// The text for a setting's value; a value outside the list gives none.
const char* ValueText(std::span<const char* const> texts, long long value)
{
    return value >= 0 && static_cast<unsigned long long>(value) < texts.size() ? texts[value] : "";
}

// A value text that ends its line; a value outside the list gives neither.
std::string ValueLine(std::span<const char* const> texts, long long value)
{
    const std::string text = ValueText(texts, value);
    return text.empty() ? text : text + "\n";
}

// "график ... - " followed by the curve's name, then the nine chosen angles on
// an indented line of their own.
std::string CurveBlock(const char* title, const CurveState* curve, CurveNaming naming)
{
    std::string text = title;
    if (curve == nullptr)
        return text;
    text += CurveName(curve->m_nPreset, curve->m_nAngleIndex, naming);
    text += "\n";
    text += kSummaryAnglesTitle;
    for (int p = 0; p < kSpeedPointCount; ++p) {
        if (p > 0)
            text += kSummaryAngleSeparator;
        text += ValueText(g_SpeedPoints[p].labels, curve->m_nAngleIndex[p]);
    }
    return text + "\n";
}

}  // namespace

std::string BuildSettingsSummary(const WizardSettings& settings, const WizardCurves& curves, CurveNaming naming)
{
    std::string text;
    text += kSummaryMcuTitle + ValueLine(g_strMcuNames, settings.McuType) + "\n";
    text += kSummaryModulatorTitle + ValueLine(g_strModulatorNames, settings.ModulatorType) + "\n";
    for (std::size_t c = 0; c < kSummaryCurveTitles.size(); ++c)
        text += CurveBlock(kSummaryCurveTitles[c], curves.*kSummaryCurveRoles[c], naming) + "\n";
    text += kSummaryFunctionTitles[0] + ValueLine(g_strFunctionNames, settings.Function1) + "\n";
    text += kSummaryFunctionTitles[1] + ValueLine(g_strFunctionNames, settings.Function2);
    return text;
}

}  // namespace project
