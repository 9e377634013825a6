#include "calculator/arithmetic/number_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ReadCase {
    const char* text;
    std::uint32_t expected;
};

TEST(ReadCalcNumber, ReadsLikeAtoiAndTakesTheResultAsUnsigned)
{
    const ReadCase cases[] = {
        {"60", 60},
        {"", 0},
        {"abc", 0},
        {"30abc", 30},
        {"  \t\r\n\v\f45", 45},
        {"+7", 7},
        {"-1", 4294967295u},
        {"-240", 4294967056u},
        {"- 5", 0},    // the sign must touch the digits
        {"+-5", 0},    // one sign only
        {"1 000", 1},  // reading stops at the blank
        {"007", 7},
        {"-0", 0},
        {"\xD0\x90"
         "5",
         0},  // a non-ASCII letter first
        {"2147483647", 2147483647u},
        {"2147483648", 2147483647u},
        {"99999999999999999999999", 2147483647u},
        {"-2147483648", 2147483648u},
        {"-2147483649", 2147483648u},
        {"-99999999999999999999999", 2147483648u},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(ReadCalcNumber(c.text), c.expected) << '"' << c.text << '"';
}

struct TruncCase {
    double value;
    std::int32_t expected;
};

TEST(TruncateToInt32, TruncatesTowardZeroAndGivesZeroForInfinity)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const TruncCase cases[] = {
        {166.67, 166},
        {-0.99, 0},
        {-7.5, -7},
        {2147483647.9, 2147483647},
        {kInf, 0},
        {-kInf, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e300, 0},
        {9223372036854775808.0, 0},       // 2^63: beyond 64 bits
        {4294967296.0 + 5.5, 5},          // 2^32 + 5: low 32 bits
        {2147483648.0, -2147483647 - 1},  // 2^31 wraps to the lowest int
    };
    for (const TruncCase& c : cases)
        EXPECT_EQ(TruncateToInt32(c.value), c.expected) << c.value;
}

}  // namespace
