#include <gtest/gtest.h>

#include "platform/embedded_texts.h"

TEST(EmbeddedTexts, FindsABuiltInTextByNumberWithItsExactBytes)
{
    const auto text = platform::FindEmbeddedText(901);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "first line\r\nпривет\r\n");
    EXPECT_EQ(text->size(), 26u);
    EXPECT_FALSE(platform::FindEmbeddedText(902).has_value());
}
