#include <gtest/gtest.h>

#include "platform/cp1251.h"

using platform::Cp1251ToUtf8;
using platform::Utf8ToCp1251;

TEST(Cp1251, EveryByteSurvivesTheRoundTrip)
{
    for (int byte = 0; byte < 256; ++byte) {
        const std::string original(1, static_cast<char>(byte));
        const auto utf8 = Cp1251ToUtf8(original);
        ASSERT_TRUE(utf8.ok) << byte;
        const auto back = Utf8ToCp1251(utf8.bytes);
        ASSERT_TRUE(back.ok) << byte;
        EXPECT_EQ(back.bytes, original) << "byte " << byte;
    }
}

TEST(Cp1251, KnownLettersMapToTheirBytes)
{
    const struct {
        const char* utf8;
        const char* cp1251;
    } cases[] = {
        {"А", "\xC0"}, {"я", "\xFF"}, {"Ё", "\xA8"},
        {"ё", "\xB8"}, {"°", "\xB0"}, {"№", "\xB9"},
        {"€", "\x88"}, {"—", "\x97"}, {"Мастер 2.0\r\n", "\xCC\xE0\xF1\xF2\xE5\xF0 2.0\r\n"},
    };
    for (const auto& c : cases) {
        const auto result = Utf8ToCp1251(c.utf8);
        ASSERT_TRUE(result.ok) << c.utf8;
        EXPECT_EQ(result.bytes, c.cp1251) << c.utf8;
        EXPECT_EQ(Cp1251ToUtf8(c.cp1251).bytes, c.utf8);
    }
}

TEST(Cp1251, RefusesWhatItCannotHoldAndSaysWhere)
{
    const struct {
        std::string input;
        std::size_t offset;
    } cases[] = {
        {"ab\xC3\xA9", 2},         // é has no cp1251 form
        {"Ж\xE4\xB8\xAD", 2},      // a CJK character
        {"x\xF0\x9F\x94\xA5", 1},  // an emoji
        {"\xC0\x80", 0},           // overlong NUL
        {"ok\xD0", 2},             // cut-off sequence
        {"\xED\xA0\x80", 0},       // a surrogate
        {"abc\x80", 3},            // a stray continuation byte
    };
    for (const auto& c : cases) {
        const auto result = Utf8ToCp1251(c.input);
        EXPECT_FALSE(result.ok) << c.input;
        EXPECT_EQ(result.errorOffset, c.offset) << c.input;
        EXPECT_TRUE(result.bytes.empty()) << "no partial text with a '?' in it";
    }
}

TEST(Cp1251, WidthCountsCharactersNotBytes)
{
    EXPECT_EQ(platform::Cp1251Width("; Назначение портов"), 19u);
    EXPECT_EQ(platform::Cp1251Width(""), 0u);
    EXPECT_FALSE(platform::Cp1251Width("\xFF").has_value());
}

TEST(Cp1251, Utf8CheckFindsTheFirstMalformedByteAndTakesWhatCp1251CannotHold)
{
    const struct {
        std::string input;
        std::optional<std::size_t> offset;  // empty: well-formed
    } cases[] = {
        {"", std::nullopt},
        {"нет;3,3", std::nullopt},
        {"ab\xC3\xA9", std::nullopt},         // é: UTF-8, though not cp1251
        {"x\xF0\x9F\x94\xA5", std::nullopt},  // an emoji
        {"\xED\xE5\xF2", 0},                  // "нет" in cp1251
        {"ok\xD0", 2},                        // cut-off sequence
        {"\xC0\x80", 0},                      // overlong NUL
        {"\xED\xA0\x80", 0},                  // a surrogate
        {"abc\x80", 3},                       // a stray continuation byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::Utf8ErrorOffset(c.input), c.offset) << c.input;
}
