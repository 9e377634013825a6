#pragma once
// How a curve that a file asks for becomes a curve the page can show: at each
// speed point the option nearest to the asked angle (the firmware realises
// only the angles of that point's list), then the page's "нет" rule. Every
// point where the page then shows something other than the file asks for is
// listed, so that the user can be told. An angle far beyond every option of
// its point is no slip of a digit but a wrong number, and is refused instead.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "project/curves/curve_file.h"

namespace project {

// A point the page shows other than asked.
struct CurveChange {
    int point = 0;            // speed point, 0 for 1000 rpm
    std::string asked;        // as the file has it, with a decimal point
    std::string taken;        // the label the page shows
    bool byNoneRule = false;  // "нет" because a slower point is "нет"

    bool operator==(const CurveChange&) const = default;
};

struct TakenCurve {
    std::array<int, kSpeedPointCount> angleIndex{};
    std::optional<int> preset;         // the preset whose options these are, if there is one
    std::vector<CurveChange> changes;  // slowest point first
};

// How far beyond the lowest or the highest option of its point an angle is
// still taken as that option: a little more than the widest step of a list
// (3.5° at 10000 rpm), so that a curve from another program's steps fits.
inline constexpr double kFarthestBeyondOptions = 5.0;

// The lowest and the highest angle the point offers, as its labels: "-1.5", "22.4".
std::pair<std::string, std::string> OptionSpan(int point);

// Whether an angle lies more than kFarthestBeyondOptions beyond them.
bool IsFarBeyondOptions(int point, double degrees);

// A number picks the nearest angle of its point's list, never "нет"; halfway
// between two it picks the smaller advance, the engine's safer side.
TakenCurve TakeNearestOptions(const AskedCurve& asked);

// One message that lists each change as "asked → taken"; fileName is how it
// names the file.
std::string CurveChangesMessage(const std::string& fileName, const std::vector<CurveChange>& changes);

}  // namespace project
