#include <gtest/gtest.h>

#include "platform/dialog_template.h"

TEST(DialogUnits, MapToPixelsFromTheFontMetrics)
{
    // The classic dialog font: 6 pixels average width, 13 pixels high.
    const platform::DialogUnits units{6, 13};
    const struct {
        int dlu;
        int x;
        int y;
    } cases[] = {{0, 0, 0}, {4, 6, 7}, {8, 12, 13}, {368, 552, 598}, {199, 299, 323}, {1, 2, 2}, {3, 5, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(units.ToPixelsX(c.dlu), c.x) << c.dlu;
        EXPECT_EQ(units.ToPixelsY(c.dlu), c.y) << c.dlu;
    }
    // 52 letters 312 pixels wide give an average of 6, 338 pixels one of 7.
    EXPECT_EQ(platform::DialogUnits::AverageCharWidth(312), 6);
    EXPECT_EQ(platform::DialogUnits::AverageCharWidth(338), 7);
}
