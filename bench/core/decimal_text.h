#pragma once
// Numbers as the bench's texts show them: a point and the given decimals
// whatever the C locale, and never "-0.0": a value that rounds to zero is
// shown as zero.
#include <string>

namespace bench {

std::string DecimalText(double value, int decimals = 1);
// A difference: "+17.8", "-0.4", "0.0".
std::string SignedText(double value, int decimals = 1);
// A text with a decimal comma in each number, as Russian texts write them: a
// point between two digits becomes a comma.
std::string WithDecimalComma(std::string text);

}  // namespace bench
