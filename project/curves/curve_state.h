#pragma once
// What a curve page keeps of its curve once the user has left it with Next:
// the preset shown, the option index at each of the nine speed points and the
// timing-table text built from them. The summary and the source writer read it.
#include <array>
#include <string>

namespace project {

constexpr int kSpeedPointCount = 9;

// A curve as the option index at each speed point, 1000 rpm first.
using CurveOptions = std::array<int, kSpeedPointCount>;

struct CurveState {
    int m_nPreset = 0;
    std::array<int, kSpeedPointCount> m_nAngleIndex{};
    std::string m_strTable;
};

// The three curves in the roles the firmware selects them by.
struct WizardCurves {
    const CurveState* curveDefault = nullptr;  // SELECT1 and SELECT2 open
    const CurveState* curve1 = nullptr;        // SELECT1 grounded, SELECT2 open
    const CurveState* curve2 = nullptr;        // SELECT2 grounded
};

}  // namespace project
