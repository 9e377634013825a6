#pragma once
// The way back from the texts that name a curve (its preset's name and the
// label shown at each speed point) to the preset index and option indexes
// that the curve page stores.
//
// A label names one option only while its list holds it once; the same holds
// for preset names. The lists hold each text once today, but the lookup does
// not rely on it. When a text stands at several places it resolves so that a
// preset applied and left alone reads back as itself:
// - an angle label goes to the index the curve's preset puts at that point
//   when the label stands there, otherwise to its first index;
// - a preset name goes to the preset, among those of that name, whose own
//   indexes agree with the read curve at the most points (the first on a tie).
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "project/curves/angle_tables.h"

namespace project {

// The tables that the lookup reads; the program's own by default.
struct CurveTables {
    std::span<const SpeedPoint> points = g_SpeedPoints;
    std::span<const char* const> presetNames = g_strPresetNames;
    std::span<const std::array<int, kSpeedPointCount>> presetIndexes = g_PresetAngleIndex;
};

// Index of `label` in `labels`; `preferred` wins when the label stands there
// too. Empty when the list lacks the label.
std::optional<int> FindOptionByLabel(std::span<const char* const> labels, std::string_view label, int preferred);

enum class CurveLabelFault {
    kNone,
    kUnknownPreset,    // no preset has that name
    kUnknownOption,    // `point`'s list has no such label
    kOptionAfterNone,  // `point` has an angle although a slower point is "нет"
};

struct CurveFromLabels {
    int preset = 0;
    std::array<int, kSpeedPointCount> angleIndex{};
    CurveLabelFault fault = CurveLabelFault::kNone;
    int point = -1;  // the speed point at fault, for the two option faults
};

// The curve that a preset name and nine labels (1000 rpm first) stand for.
// Refuses a curve that the curve page cannot hold: a "нет" point forces every
// faster point to "нет" there.
CurveFromLabels CurveFromSummaryLabels(std::string_view presetName,
                                       const std::array<std::string_view, kSpeedPointCount>& labels,
                                       const CurveTables& tables = {});

}  // namespace project
