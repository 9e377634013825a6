// The fixed definition texts: register definitions of both controllers, the
// pin assignment and both RAM maps, checked for their layout and for the
// symbols that the rest of the firmware source uses.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/embedded_texts.h"
#include "platform/format.h"

namespace {

std::vector<std::string> Lines(int number)
{
    const std::string text(platform::FindEmbeddedText(number).value_or(""));
    std::vector<std::string> lines;
    for (std::size_t begin = 0, end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2)
        lines.push_back(text.substr(begin, end - begin));
    return lines;
}

std::size_t Width(const std::string& utf8)
{
    return platform::Cp1251Width(utf8).value_or(0);
}

// Column (in cp1251 characters) at which `part` starts in the line.
std::size_t Column(const std::string& line, std::size_t byteOffset)
{
    return Width(line.substr(0, byteOffset));
}

const struct {
    int number;
    std::size_t lines;
} kTexts[] = {{215, 89}, {216, 216}, {217, 40}, {218, 44}, {219, 44}};

TEST(FirmwareTexts, AreCrLfCp1251TextsOfTheirLength)
{
    for (const auto& t : kTexts) {
        SCOPED_TRACE(t.number);
        const auto text = platform::FindEmbeddedText(t.number);
        ASSERT_TRUE(text.has_value());
        ASSERT_GE(text->size(), 2u);
        EXPECT_EQ(text->substr(text->size() - 2), "\r\n");
        for (std::size_t i = 0; i < text->size(); ++i) {
            if ((*text)[i] == '\n') {
                EXPECT_TRUE(i > 0 && (*text)[i - 1] == '\r') << "bare LF at " << i;
            }
            if ((*text)[i] == '\r') {
                EXPECT_TRUE(i + 1 < text->size() && (*text)[i + 1] == '\n') << "bare CR at " << i;
            }
        }
        EXPECT_EQ(text->find('\t'), std::string_view::npos);
        EXPECT_EQ(text->find('\0'), std::string_view::npos);
        EXPECT_TRUE(platform::Utf8ToCp1251(*text).ok);
        EXPECT_EQ(Lines(t.number).size(), t.lines);
    }
}

TEST(FirmwareTexts, BannersAre99Wide)
{
    for (const auto& t : kTexts) {
        int banners = 0;
        for (const std::string& line : Lines(t.number)) {
            if (!line.empty() && line.front() == ';' && line.back() == '-') {
                EXPECT_EQ(Width(line), 99u) << t.number << ": " << line;
                ++banners;
            }
            if (!line.empty()) {
                EXPECT_NE(line.back(), ' ') << "trailing blank in " << t.number << ": " << line;
            }
        }
        EXPECT_GT(banners, 0) << t.number;
    }
}

// Name and value of every EQU and #define line, checked against its column rule.
std::map<std::string, std::string> Symbols(int number)
{
    std::map<std::string, std::string> symbols;
    for (const std::string& line : Lines(number)) {
        if (line.rfind("#define ", 0) == 0) {
            // Name at 8, value at 28, "; " and the comment at 40.
            const std::size_t nameEnd = line.find(' ', 8);
            const std::size_t value = line.find_first_not_of(' ', nameEnd);
            const std::size_t valueEnd = line.find(' ', value);
            EXPECT_EQ(value, 28u) << line;
            EXPECT_EQ(Column(line, line.find("; ")), 40u) << line;
            symbols[line.substr(8, nameEnd - 8)] = line.substr(value, valueEnd - value);
        } else if (const std::size_t equ = line.find(" EQU "); equ != std::string::npos) {
            const std::string name = line.substr(0, line.find(' '));
            if (number <= 216) {
                // Name, "EQU" at 29, five blanks, H'hhhh' at 37.
                EXPECT_EQ(equ + 1, 29u) << line;
                EXPECT_EQ(line.size(), 44u) << line;
                EXPECT_EQ(line.substr(32, 7), "     H'") << line;
                EXPECT_EQ(line.find_first_not_of("0123456789ABCDEF", 39), 43u) << line;
                symbols[name] = line.substr(39, 4);
            } else {
                // Name, "EQU " at 24, 0xhh at 28, then "; " and the comment at 40 if any.
                EXPECT_EQ(equ + 1, 24u) << line;
                EXPECT_EQ(line.substr(28, 2), "0x") << line;
                EXPECT_EQ(line.find_first_not_of("0123456789ABCDEF", 30), line.size() > 32 ? 32u : std::string::npos)
                    << line;
                if (line.size() > 32) {
                    EXPECT_EQ(Column(line, line.find("; ")), 40u) << line;
                }
                symbols[name] = line.substr(28, 4);
            }
        }
    }
    return symbols;
}

TEST(FirmwareTexts, DefineWhatTheRestOfTheSourceUses)
{
    // clang-format off
    const struct {
        int number;
        const char* name;
        const char* value;
    } cases[] = {
        {215, "W", "0000"},           {215, "F", "0001"},          {215, "PCL", "0002"},
        {215, "STATUS", "0003"},      {215, "PORTB", "0006"},      {215, "PCLATH", "000A"},
        {215, "INTCON", "000B"},      {215, "OPTION_REG", "0081"}, {215, "TRISB", "0086"},
        {215, "EECON1", "0088"},      {215, "RP0", "0005"},        {215, "GIE", "0007"},
        {215, "T0IF", "0002"},        {215, "_CP_OFF", "3FFF"},    {215, "_WDT_ON", "3FFF"},
        {215, "_PWRTE_ON", "3FF7"},   {215, "_XT_OSC", "3FFD"},    {216, "CMCON", "001F"},
        {216, "EECON1", "009C"},      {216, "VRCON", "009F"},      {216, "PEIE", "0006"},
        {216, "NOT_BOD", "0000"},     {216, "_XT_OSC", "3FED"},    {216, "_MCLRE_OFF", "3FDF"},
        {216, "_LVP_OFF", "3F7F"},    {216, "_DATA_CP_OFF", "3FFF"}, {216, "_BODEN_OFF", "3FBF"},
        {217, "pLED_N", "PORTA,2"},   {217, "pSENSOR", "PORTB,1"}, {217, "pCOIL_N", "PORTB,3"},
        {217, "pSELECT2_N", "PORTB,7"}, {217, "SENSOR_MASK", "0x02"}, {217, "SELECT2_MASK", "0x80"},
        {217, "PORTB_IO", "0xF2"},    {217, "PORTB_RESET", "0x08"}, {218, "TmpW", "0x10"},
        {218, "CoilOffCnt_1", "0x1B"}, {218, "WarmingCnt", "0x20"}, {218, "bLastState", "Flags,0"},
        {218, "bOverrun2", "Flags,5"}, {218, "bSelect2_n", "Ports,7"}, {219, "TmpW", "0x20"},
        {219, "WarmingCnt", "0x30"},  {219, "bSens", "Ports,1"},
    };
    // clang-format on
    std::map<int, std::map<std::string, std::string>> symbols;
    for (const auto& t : kTexts)
        symbols[t.number] = Symbols(t.number);
    for (const auto& c : cases)
        EXPECT_EQ(symbols[c.number][c.name], c.value) << c.number << " " << c.name;
    EXPECT_EQ(symbols[215].size(), 2u + 16 + 8 + 8 + 8 + 5 + 10);
    EXPECT_EQ(symbols[216].size(), 2u + 35 + 8 + 8 + 7 + 6 + 7 + 6 + 8 + 8 + 8 + 7 + 5 + 7 + 4 + 7 + 24);
    EXPECT_EQ(symbols[217].size(), 17u);
    EXPECT_EQ(symbols[218].size(), 19u + 12);
}

// The PIC16F628 map is the PIC16F84 map moved up by 0x10.
TEST(FirmwareTexts, RamMapsDifferOnlyByTheirBase)
{
    const std::vector<std::string> f84 = Lines(218), f628 = Lines(219);
    ASSERT_EQ(f84.size(), f628.size());
    int moved = 0;
    for (std::size_t i = 0; i < f84.size(); ++i) {
        if (f84[i].find(" EQU 0x") == std::string::npos) {
            EXPECT_EQ(f84[i], f628[i]);
            continue;
        }
        const unsigned address = std::stoul(f84[i].substr(30, 2), nullptr, 16);
        std::string expected = f84[i];
        expected.replace(30, 2, platform::Format("%02X", address + 0x10));
        EXPECT_EQ(f628[i], expected);
        ++moved;
    }
    EXPECT_EQ(moved, 19);
}

}  // namespace
