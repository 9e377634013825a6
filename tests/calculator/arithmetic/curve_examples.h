#pragma once
// The curve-table example (30 degrees, 60 µs, 0.00 degrees at every speed)
// and a chooser that answers the curve wizard's steps without a window.
#include <functional>
#include <optional>
#include <vector>

#include "calculator/arithmetic/curve_table.h"
#include "calculator/arithmetic/curve_wizard.h"

// The wizard's points for 30 degrees and 60 µs with 0.00 degrees chosen at
// every speed: the index there and the value 4 quanta below it.
inline const std::vector<CurvePoint> kZeroAdvancePoints = {
    {208, 204}, {166, 162}, {138, 134}, {119, 115}, {104, 100}, {92, 88}, {83, 79},
    {75, 71},   {64, 60},   {55, 51},   {41, 37},   {33, 29},   {27, 23}, {23, 19},
};

inline const CurveTable kZeroAdvanceTable = {
    0,   1,   2,   3,   4,   5,   5,   6,   7,   8,   9,   10,  10,  11,  12,  13,  14,  15,  15,  16,  17,  18,
    19,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,
    40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,
    62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,
    84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105,
    106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127,
    128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149,
    150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171,
    172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193,
    194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 206, 207, 208, 209, 210, 211, 212, 214, 215, 216, 217,
    218, 219, 220, 221, 223, 224, 225, 226, 227, 228, 229, 230, 232, 233, 234, 235, 236, 237, 238, 0,
};

// A chooser that answers every step with `answer(step)` and remembers the
// steps it was shown; an empty answer cancels.
#include <functional>
#include <optional>

#include "calculator/arithmetic/curve_wizard.h"

class ScriptedChooser : public CurveStepChooser {
public:
    explicit ScriptedChooser(std::function<std::optional<int>(const CurveWizardStep&)> answer)
        : m_answer(std::move(answer))
    {
    }
    std::optional<int> Choose(const CurveWizardStep& step) override
    {
        steps.push_back(step);
        return m_answer(step);
    }
    std::vector<CurveWizardStep> steps;

private:
    std::function<std::optional<int>(const CurveWizardStep&)> m_answer;
};
