// Text that another program saved, told by its bytes and turned into UTF-8,
// or refused naming the line and what is wrong with the encoding.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp1251.h"
#include "platform/text_decoding.h"
#include "tests/support/utf16_text.h"

using platform::TextEncoding;
using test_support::ByteOrder;
using test_support::Utf16Bytes;

namespace {

const std::string kText = "об/мин;УОЗ в градусах\r\n1000;3,3\r\n8000;нет\r\n";
const std::string kUtf8Mark = "\xEF\xBB\xBF", kLeMark = "\xFF\xFE", kBeMark = "\xFE\xFF";

std::string Cp1251(const std::string& utf8)
{
    return platform::Utf8ToCp1251(utf8).bytes;
}

}  // namespace

TEST(TextDecoding, TellsTheEncodingByTheMarkOrTheBytesAndGivesUtf8)
{
    const struct {
        const char* what;
        std::string bytes;
        TextEncoding encoding;
        bool marked;
        std::string text;
    } cases[] = {
        {"UTF-8", kText, TextEncoding::Utf8, false, kText},
        {"UTF-8 marked", kUtf8Mark + kText, TextEncoding::Utf8, true, kText},
        {"UTF-16 LE marked", kLeMark + Utf16Bytes(kText, ByteOrder::Little), TextEncoding::Utf16Le, true, kText},
        {"UTF-16 BE marked", kBeMark + Utf16Bytes(kText, ByteOrder::Big), TextEncoding::Utf16Be, true, kText},
        {"UTF-16 LE unmarked", Utf16Bytes(kText, ByteOrder::Little), TextEncoding::Utf16Le, false, kText},
        {"UTF-16 BE unmarked", Utf16Bytes(kText, ByteOrder::Big), TextEncoding::Utf16Be, false, kText},
        {"UTF-16 unmarked, just half of it Latin", Utf16Bytes("10;нет", ByteOrder::Little), TextEncoding::Utf16Le,
         false, "10;нет"},
        {"cp1251", Cp1251(kText), TextEncoding::Cp1251, false, kText},
        {"cp1251 signs", Cp1251("«УОЗ», ° № — …"), TextEncoding::Cp1251, false, "«УОЗ», ° № — …"},
        // "З°" happens to be two bytes of UTF-8; the rest is not.
        {"cp1251 with a pair that is UTF-8 by chance", Cp1251("об/мин;УОЗ°"), TextEncoding::Cp1251, false,
         "об/мин;УОЗ°"},
        {"empty", "", TextEncoding::Utf8, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Expected<platform::DecodedText> decoded = platform::DecodeText(c.bytes);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded->utf8, c.text);
        EXPECT_EQ(decoded->encoding, c.encoding);
        EXPECT_EQ(decoded->marked, c.marked);
    }
}

TEST(TextDecoding, RefusesWhatIsNoTextOfTheseEncodingsNamingTheLineAndTheEncoding)
{
    const std::string utf8Lines = "об/мин;УОЗ\n1000;3,3\n";
    const struct {
        const char* what;
        std::string bytes;
        const char* where;
        const char* why;
    } cases[] = {
        {"UTF-8 with one stray byte", utf8Lines + "2000;19,5\xE9\n",
         "строка 3:", "байт 0xE9 не из UTF-8, а остальной текст файла в UTF-8"},
        {"as many stray bytes as UTF-8 letters", "Ж\n\xE9", "строка 2:", "не из UTF-8"},
        {"marked UTF-8 with cp1251 in it", kUtf8Mark + utf8Lines + Cp1251("нет"),
         "строка 3:", "не в UTF-8, хотя файл помечен как UTF-8"},
        {"a byte that Russian cp1251 has no use for", "rpm;angle\r\n1000;3,3\x81\r\n",
         "строка 2:", "байт 0x81 — кодировка файла не распознана"},
        {"cp1251's unassigned byte", Cp1251("об/мин\r") + "\x98", "строка 2:", "не распознана"},
        {"UTF-16 cut short", kLeMark + Utf16Bytes("1000;3,3\n2000", ByteOrder::Little) + "1",
         "строка 2:", "UTF-16 оборван"},
        {"marked UTF-16 that is UTF-8 within", kLeMark + utf8Lines, "строка 1:", "не похож на UTF-16 (знак U+"},
        {"binary data, whatever its encoding would be", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "строка 2:", "двоичные данные (знак с кодом 26), это не текст"},
        {"a control character in UTF-8", "1000;3,3\n\xC2\x85", "строка 2:", "двоичные данные (знак с кодом 133)"},
        {"a control character in UTF-16", Utf16Bytes("1000;3,3\n\x01", ByteOrder::Little),
         "строка 2:", "двоичные данные (знак с кодом 1)"},
        {"UTF-16 with a lone surrogate", Utf16Bytes("1000\n", ByteOrder::Big) + std::string("\xD8\x00", 2),
         "строка 2:", "не похож на UTF-16 (знак U+D800)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Expected<platform::DecodedText> decoded = platform::DecodeText(c.bytes);
        ASSERT_FALSE(decoded) << decoded->utf8;
        EXPECT_EQ(decoded.error().rfind(c.where, 0), 0u) << decoded.error();
        EXPECT_NE(decoded.error().find(c.why), std::string::npos) << decoded.error();
    }
}

TEST(TextDecoding, CountsLinesByEveryKindOfLineEnd)
{
    const struct {
        std::string text;
        std::size_t offset;
        int line;
    } cases[] = {
        {"a\r\nb\r\nc", 6, 3}, {"a\nb\nc", 4, 3}, {"a\rb\rc", 4, 3}, {"a\r\nb\rc\nd", 7, 4},
        {"a\r\n", 1, 1},       {"a\r\n", 2, 1},   {"a\r\n", 3, 2},   {"", 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::LineOfOffset(c.text, c.offset), c.line)
            << c.offset << " in " << testing::PrintToString(c.text);
}
