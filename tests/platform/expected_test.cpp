#include <gtest/gtest.h>

#include <memory>

#include "platform/expected.h"

namespace {

platform::Expected<int> Half(int n)
{
    if (n % 2 != 0)
        return platform::Unexpected("нечётное число " + std::to_string(n));
    return n / 2;
}

TEST(Expected, HoldsTheValueOrWhyNot)
{
    const platform::Expected<int> half = Half(8);
    ASSERT_TRUE(half);
    EXPECT_EQ(*half, 4);
    const platform::Expected<int> odd = Half(7);
    ASSERT_FALSE(odd.has_value());
    EXPECT_EQ(odd.error(), "нечётное число 7");

    // A string value is a value, not a message.
    const platform::Expected<std::string> text = std::string("текст");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "текст");

    // A value that can only be moved comes out whole.
    platform::Expected<std::unique_ptr<int>> owned = std::make_unique<int>(5);
    const std::unique_ptr<int> taken = std::move(owned).value();
    EXPECT_EQ(*taken, 5);

    const platform::Expected<void> done;
    EXPECT_TRUE(done);
    const platform::Expected<void> failed = platform::Unexpected("нет места на диске");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "нет места на диске");
}

}  // namespace
