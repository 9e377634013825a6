#pragma once
// What the bench needs to know from a generated IGNITION.ASM besides the
// curves: the processor of its LIST line, the shutter polarity, the additional
// functions with their limits, and where the firmware keeps the two variables
// the bench reads back (the passage count it looked up, and the spark moment).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/expected.h"
#include "simulator/pic14_sim.h"

namespace bench {

enum class FunctionKind { None, EngineStop, WarmingSpark, Protect, Overrun };

// One FUNC input as the #define lines build it; `limit` is the passage count
// in timer ticks at or below which protection or the rev limit acts.
struct FunctionLine {
    FunctionKind kind = FunctionKind::None;
    int limit = 0;

    bool operator==(const FunctionLine&) const = default;
};

struct FirmwareFacts {
    picsim::Chip chip = picsim::Chip::Pic16F84;
    bool metalPetal = true;
    std::array<FunctionLine, 2> functions;  // FUNC1, FUNC2
    std::uint16_t lastSectorCntAddress = 0;
    std::uint16_t sparkTimeAddress = 0;

    bool operator==(const FirmwareFacts&) const = default;
};

// Reads the facts from the source's bytes (cp1251; only ASCII parts matter):
// the facts, or what is missing or wrong.
platform::Expected<FirmwareFacts> ReadFirmwareFacts(std::string_view source);

// A number in the assembler's notations: .55 and D'55' decimal, 0x37 and
// H'37' hexadecimal, and bare digits in the default radix, hexadecimal.
std::optional<int> AssemblerNumber(std::string_view text);

}  // namespace bench
