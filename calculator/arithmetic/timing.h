#pragma once
// Shaft speed, table index, spark time and advance angle for a given shutter
// size and timer quantum, and the texts the calculator shows for them.
//
// Floating-point quantities named "float" below are stored in single
// precision; everything between two stored values is evaluated in double.
// Integer results truncate toward zero, and a division by zero on the way
// gives 0 (see TruncateToInt32).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expected.h"

// The calculator's inputs as read from its fields.
struct CalcInputs {
    std::uint32_t shutter = 0;  // size of the shutter's active element, degrees
    std::uint32_t quantum = 0;  // timer quantum, µs
    std::uint32_t speed = 0;    // shaft speed, rpm (speed mode)
    std::uint32_t index = 0;    // table index, 0 to 239 (index mode)
};

// Either the inputs or the message of the first check that refused them.
using ParsedInputs = platform::Expected<CalcInputs>;

// Reads all four field texts and checks them in this order: shutter not 0,
// quantum not 0, speed not 0, index not above 239.
ParsedInputs ParseCalcInputs(std::string_view shutterText, std::string_view quantumText, std::string_view speedText,
                             std::string_view indexText);

// Speed mode: the speed the index stands for, the index and the listing of
// table values, or "out of range" when the index is above 239. Nothing when
// the speed lies outside 200 to 10000 rpm.
std::optional<std::string> CalcBySpeed(const CalcInputs& inputs);

// Index mode: the speed the entered index stands for and the listing.
std::string CalcByIndex(const CalcInputs& inputs);

// One advance angle the curve wizard offers at a speed.
struct StepOption {
    std::int32_t value = 0;  // table value
    float angle = 0;         // advance angle in degrees, negative after top dead centre
};

struct StepOptions {
    std::int32_t index = 0;           // table index at the speed
    std::vector<StepOption> options;  // min(index, 100) options, rising angle
};

// The index at a speed and the options of the curve wizard there: option j
// has the value index - j and lies j - 4 quanta before top dead centre.
StepOptions MakeStepOptions(std::uint32_t shutter, std::uint32_t quantum, std::uint32_t speed);
