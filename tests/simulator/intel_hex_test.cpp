// The Intel HEX reader: the words of a well-formed image, and for every kind
// of fault a message that names it and, for a record, its line.
#include <gtest/gtest.h>

#include "simulator/intel_hex.h"

namespace {

using picsim::ParseIntelHex;
using picsim::ProgramWords;

TEST(IntelHex, ReadsWordsAcrossAddressRecordsAndLineEnds)
{
    EXPECT_EQ(ParseIntelHex(":020000040000FA\n:0400000064008B010C\r\n\r\n:00000001FF").value(),
              (ProgramWords{{0, 0x0064}, {1, 0x018B}}));
    EXPECT_EQ(ParseIntelHex(":020000040001F9\n:02000E00F53FBC\n:00000001FF\n").value(),
              (ProgramWords{{0x8007, 0x3FF5}}));
}

TEST(IntelHex, NamesTheFaultAndTheLineItStandsOn)
{
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"", "файл пуст"},
        {":0400000064008B010C\n", "нет записи конца файла"},
        {":0400000064008B010D\n:00000001FF\n", "строка 1: неверная контрольная сумма"},
        {":0400000064008B01\n:00000001FF\n", "строка 1: запись оборвана"},
        {":0400000064008B010\n:00000001FF\n", "строка 1: запись оборвана"},
        {":04000000", "строка 1: запись оборвана"},
        {":", "строка 1: запись оборвана"},
        {":0200000064008B010C\n:00000001FF\n", "строка 1: в записи больше символов"},
        {":00000001FF\n:0400000064008B010C\n", "строка 2: запись после записи конца файла"},
        {":0400000064008B010C\nhello\n", "строка 2: это не запись Intel HEX"},
        {":04000000640G8B010C\n", "строка 1: в записи не шестнадцатеричная цифра"},
        {":0100000000FF\n:00000001FF\n", "только младший байт"},
        {":0100010000FE\n:00000001FF\n", "у слова по адресу 0 только старший байт"},
        {":02000004FFFFFC\n:04FFFE0064008B010F\n:00000001FF\n",
         "строка 2: данные за пределом 32-битного адресного пространства"},
        {":0100000302FA\n:00000001FF\n", "строка 1: неизвестный тип записи 3"},
        {":0100000400FB\n:00000001FF\n", "строка 1: неверная запись старшей части адреса"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseIntelHex(c.text);
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.error().find(c.says), std::string::npos) << parsed.error();
    }
}

}  // namespace
