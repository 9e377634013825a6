#pragma once
// The curve page's one rule: a speed point set to "нет" (no timed spark)
// forces every faster point to "нет" too. The page and a curve loaded from a
// file both apply it from here.
#include <array>

#include "project/curves/curve_state.h"

namespace project {

// Whether option `option` of speed point `point` is "нет".
bool IsNoneOption(int point, int option);

// Whether speed point `point` offers "нет" at all (5000 rpm and faster).
bool OffersNone(int point);

// Whether speed point `point` can be changed: it is not after a "нет" point.
bool IsEditablePoint(const CurveOptions& angleIndex, int point);

// The option indexes (1000 rpm first) with the rule applied: every point
// after a "нет" point becomes "нет".
std::array<int, kSpeedPointCount> WithNoneRule(std::array<int, kSpeedPointCount> angleIndex);

}  // namespace project
