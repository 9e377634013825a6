// The bench's numbers in its texts: a point in every locale, the decimals
// asked for, and no negative zero where a value rounds to zero.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "bench/core/decimal_text.h"

namespace {

TEST(DecimalText, RoundsWithAPointAndNeverShowsANegativeZero)
{
    // A locale with a decimal comma must not reach the texts.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
    const struct {
        double value;
        int decimals;
        const char* plain;
        const char* signedText;
    } cases[] = {
        {17.84, 1, "17.8", "+17.8"}, {-0.44, 1, "-0.4", "-0.4"}, {-0.04, 1, "0.0", "0.0"},
        {-0.0, 1, "0.0", "0.0"},     {0.04, 1, "0.0", "0.0"},    {-0.004, 2, "0.00", "0.00"},
        {-0.4, 0, "0", "0"},         {2.5, 0, "2", "+2"},        {-3.25, 2, "-3.25", "-3.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(bench::DecimalText(c.value, c.decimals), c.plain);
        EXPECT_EQ(bench::SignedText(c.value, c.decimals), c.signedText);
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace
