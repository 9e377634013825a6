#include "project/curves/curve_labels.h"

namespace project {

std::optional<int> FindOptionByLabel(std::span<const char* const> labels, std::string_view label, int preferred)
{
    if (preferred >= 0 && static_cast<std::size_t>(preferred) < labels.size() && labels[preferred] == label)
        return preferred;
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i] == label)
            return static_cast<int>(i);
    return std::nullopt;
}

namespace {

// The option indexes the labels name, each resolved towards `preferred`.
CurveFromLabels ResolveAngles(const std::array<std::string_view, kSpeedPointCount>& labels,
                              const std::array<int, kSpeedPointCount>& preferred, const CurveTables& tables)
{
    CurveFromLabels curve;
    for (int p = 0; p < kSpeedPointCount; ++p) {
        const std::optional<int> option = FindOptionByLabel(tables.points[p].labels, labels[p], preferred[p]);
        if (!option)
            return {0, {}, CurveLabelFault::kUnknownOption, p};
        curve.angleIndex[p] = *option;
    }
    // "нет" is the option with spark value 0; the faster points must follow it.
    for (int p = 1; p < kSpeedPointCount; ++p) {
        const bool slowerNone = tables.points[p - 1].values[curve.angleIndex[p - 1]] == 0;
        if (slowerNone && tables.points[p].values[curve.angleIndex[p]] != 0)
            return {0, {}, CurveLabelFault::kOptionAfterNone, p};
    }
    return curve;
}

int Agreement(const std::array<int, kSpeedPointCount>& a, const std::array<int, kSpeedPointCount>& b)
{
    int same = 0;
    for (int p = 0; p < kSpeedPointCount; ++p)
        same += a[p] == b[p] ? 1 : 0;
    return same;
}

}  // namespace

CurveFromLabels CurveFromSummaryLabels(std::string_view presetName,
                                       const std::array<std::string_view, kSpeedPointCount>& labels,
                                       const CurveTables& tables)
{
    std::optional<CurveFromLabels> best;
    int bestAgreement = -1;
    for (std::size_t k = 0; k < tables.presetNames.size() && k < tables.presetIndexes.size(); ++k) {
        if (tables.presetNames[k] != presetName)
            continue;
        CurveFromLabels curve = ResolveAngles(labels, tables.presetIndexes[k], tables);
        if (curve.fault != CurveLabelFault::kNone)
            return curve;  // the labels themselves are at fault, whichever preset is meant
        const int agreement = Agreement(curve.angleIndex, tables.presetIndexes[k]);
        if (agreement > bestAgreement) {
            curve.preset = static_cast<int>(k);
            best = curve;
            bestAgreement = agreement;
        }
    }
    if (!best)
        return {0, {}, CurveLabelFault::kUnknownPreset, -1};
    return *best;
}

}  // namespace project
