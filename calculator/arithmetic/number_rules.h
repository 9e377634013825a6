#pragma once
// The number rules shared by every calculation: how input texts become
// numbers and how floating-point results become integers.
#include <cstdint>
#include <string_view>

// Reads a decimal integer the way the C library's atoi does: leading blanks
// and one sign allowed, reading stops at the first non-digit, no digits give 0.
// Values beyond the 32-bit signed range saturate at its ends. The result is
// then taken as unsigned, so a negative entry becomes a very large number.
std::uint32_t ReadCalcNumber(std::string_view text);

// Truncates toward zero. Infinities (a division by zero on the way), NaN and
// magnitudes beyond 64 bits give 0; any other value keeps the low 32 bits of
// its 64-bit truncation. Never undefined, whatever the input.
std::int32_t TruncateToInt32(double value);
