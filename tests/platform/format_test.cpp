#include <gtest/gtest.h>

#include "platform/format.h"

TEST(Format, FollowsTheCLibrary)
{
    EXPECT_EQ(platform::Format("%.2i.%.2i.%.4i, %.2i:%.2i:%.2i", 1, 3, 2026, 9, 5, 7), "01.03.2026, 09:05:07");
    EXPECT_EQ(platform::Format("%.3i|%i|%.2i", 7, -12, 123), "007|-12|123");
    EXPECT_EQ(platform::Format("%.2f %.2f %.2f", 10.125, 0.0, 2.675), "10.12 0.00 2.67");
    EXPECT_EQ(platform::Format("Версия %s.", "2.0"), "Версия 2.0.");
    EXPECT_EQ(platform::Format("%s", ""), "");
    const std::string longText(5000, 'x');
    EXPECT_EQ(platform::Format("<%s>", longText.c_str()), "<" + longText + ">");
}
