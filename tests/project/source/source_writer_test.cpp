#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/embedded_texts.h"
#include "project/curves/angle_tables.h"
#include "project/source/source_writer.h"
#include "tests/project/source/source_helpers.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace {

namespace fs = std::filesystem;
using test_support::ReadWholeFile;

std::string Text(int number)
{
    return std::string(platform::FindEmbeddedText(number).value_or(""));
}

bool HasText(int number)
{
    return platform::FindEmbeddedText(number).has_value();
}

// The text of preset k's table, written down independently of the builder.
std::string PresetTable(int k)
{
    static const std::string all = ReadWholeFile(CURVES_FIXTURES "/preset_tables.txt");
    std::size_t begin = 0;
    for (int line = 0; line < k * 240; ++line)
        begin = all.find("\r\n", begin) + 2;
    std::size_t end = begin;
    for (int line = 0; line < 240; ++line)
        end = all.find("\r\n", end) + 2;
    return all.substr(begin, end - begin);
}

// "; Title " followed by hyphens to 99 characters, or ";" and 98 hyphens.
std::string Banner(const std::string& title)
{
    const std::string head = "; " + title + " ";
    return head + std::string(99 - *platform::Cp1251Width(head), '-') + "\r\n";
}
const std::string kRule = ";" + std::string(98, '-') + "\r\n";

const std::tm kTime = Time(2024, 3, 1, 9, 5, 7);
constexpr WizardSettings kStartSettings = {0, 0, ENGINE_STOP, WARMING_SPARK};

// The curve pages as the wizard starts them, each with the table its preset gives.
struct StartCurves {
    CurveState curveDefault{1, g_PresetAngleIndex[1], PresetTable(1)};
    CurveState curve1{0, g_PresetAngleIndex[0], PresetTable(0)};
    CurveState curve2{2, g_PresetAngleIndex[2], PresetTable(2)};
    WizardCurves roles() const { return {&curveDefault, &curve1, &curve2}; }
};

class SourceWriter : public ::testing::Test {
protected:
    std::string Path() const { return m_dir / "IGNITION.ASM"; }

    TempDir m_dir;
    StartCurves m_curves;
};

// Replaces the fixture's placeholder lines by the firmware texts and tables.
std::string Splice(std::string text)
{
    const auto replace = [&text](const std::string& marker, const std::string& by) {
        const std::size_t at = text.find(marker + "\r\n");
        ASSERT_NE(at, std::string::npos) << marker;
        text.replace(at, marker.size() + 2, by);
    };
    for (int number : {215, 217, 218, 220})
        replace("@@TEXT " + std::to_string(number) + "@@", Text(number));
    for (int preset : {0, 1, 2})
        replace("@@PRESET " + std::to_string(preset) + "@@", PresetTable(preset));
    return text;
}

// The firmware body comes from elsewhere; until it exists the source cannot be
// complete, and that alone may differ.
TEST_F(SourceWriter, DefaultSettingsGiveTheFixtureByteForByte)
{
    const std::string expected = Splice(ReadWholeFile(GENERATOR_FIXTURES "/ignition_default.asm"));
    const int complete = HasText(220) ? 1 : 0;

    const IgnitionSource source = BuildIgnitionSource(kStartSettings, m_curves.roles(), kTime);
    EXPECT_EQ(source.text, expected);
    EXPECT_EQ(source.complete, complete == 1);

    EXPECT_EQ(WriteIgnitionSource(Path(), kStartSettings, m_curves.roles(), kTime), complete);
    EXPECT_EQ(ReadWholeFile(Path()), ToCp1251(expected));
}

// The stretch of the source from one marker up to the next.
std::string Between(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t begin = text.find(from);
    const std::size_t end = text.find(to, begin == std::string::npos ? 0 : begin);
    if (begin == std::string::npos || end == std::string::npos)
        return "<markers not found>";
    return text.substr(begin, end - begin);
}

// FUNC1 lines of each function code.
const char* const kFunc1Lines[10] = {
    "",
    "#define FUNC1_ENGINE_STOP               ; Дополнительная функция 1: ДВИГАТЕЛЬ-СТОП\r\n",
    "#define FUNC1_WARMING_SPARK             ; Дополнительная функция 1: ПРОГРЕВ СВЕЧЕЙ\r\n"
    "#define WARMING_COIL_TIME       0x32    ; Таймер включения катушки при прогреве свечей\r\n",
    "#define FUNC1_PROTECT                   ; Дополнительная функция 1: ЗАЩИТА\r\n"
    "#define FUNC1_PROTECT_LIMIT     .110    ; Частота вращения вала для срабатывания защиты 1500об/мин\r\n",
    "#define FUNC1_PROTECT                   ; Дополнительная функция 1: ЗАЩИТА\r\n"
    "#define FUNC1_PROTECT_LIMIT     .83     ; Частота вращения вала для срабатывания защиты 2000об/мин\r\n",
    "#define FUNC1_OVERRUN                   ; Дополнительная функция 1: ОГРАНИЧЕНИЕ ОБОРОТОВ\r\n"
    "#define FUNC1_OVERRUN_LIMIT     .55     ; Частота вращения вала для ораничения оборотов 3000об/мин\r\n",
    "#define FUNC1_OVERRUN                   ; Дополнительная функция 1: ОГРАНИЧЕНИЕ ОБОРОТОВ\r\n"
    "#define FUNC1_OVERRUN_LIMIT     .47     ; Частота вращения вала для ораничения оборотов 3500об/мин\r\n",
    "#define FUNC1_OVERRUN                   ; Дополнительная функция 1: ОГРАНИЧЕНИЕ ОБОРОТОВ\r\n"
    "#define FUNC1_OVERRUN_LIMIT     .41     ; Частота вращения вала для ораничения оборотов 4000об/мин\r\n",
    "#define FUNC1_OVERRUN                   ; Дополнительная функция 1: ОГРАНИЧЕНИЕ ОБОРОТОВ\r\n"
    "#define FUNC1_OVERRUN_LIMIT     .33     ; Частота вращения вала для ораничения оборотов 5000об/мин\r\n",
    "#define FUNC1_OVERRUN                   ; Дополнительная функция 1: ОГРАНИЧЕНИЕ ОБОРОТОВ\r\n"
    "#define FUNC1_OVERRUN_LIMIT     .28     ; Частота вращения вала для ораничения оборотов 6000об/мин\r\n",
};

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// FUNC2 has the same lines with the pin's number, except a limit of .27 for 6000 rpm.
std::string Func2Lines(int code)
{
    std::string lines = kFunc1Lines[code];
    ReplaceAll(lines, "FUNC1", "FUNC2");
    ReplaceAll(lines, "функция 1", "функция 2");
    if (code == OVERRUN_6000)
        ReplaceAll(lines, ".28 ", ".27 ");
    return lines;
}

std::string ParameterBlock(const char* modulatorLine, const std::string& functionLines)
{
    return Banner("Параметры") + "\r\n" +
           "#define TMR_VALUE               0xCE    ; Квантование таймера 60 мкс\r\n"
           "#define COIL_OFF_VALUE          0x60    ; Отключение катушки через 4 секунды\r\n" +
           modulatorLine + functionLines + "\r\n\r\n\r\n\r\n";
}

const char* const kMetal = "#define MODUL_CONFIG_METAL              ; Конфигурация шторки-модулятора: МЕТАЛЛ\r\n";
const char* const kSpace = "#define MODUL_CONFIG_SPACE              ; Конфигурация шторки-модулятора: ВЫРЕЗ\r\n";

TEST_F(SourceWriter, ParameterBlockFollowsShutterAndFunctions)
{
    struct Case {
        WizardSettings settings;
        std::string block;
    };
    std::vector<Case> cases = {
        {{0, 0, NONE, NONE}, ParameterBlock(kMetal, "")},
        {{0, 1, NONE, NONE}, ParameterBlock(kSpace, "")},
        {{0, 0, PROTECT_1500, PROTECT_2000}, ParameterBlock(kMetal, kFunc1Lines[3] + Func2Lines(4))},
        {{1, 1, OVERRUN_6000, OVERRUN_6000}, ParameterBlock(kSpace, kFunc1Lines[9] + Func2Lines(9))},
        // Out of range: the line is left out.
        {{0, 2, NONE, ENGINE_STOP}, ParameterBlock("", Func2Lines(1))},
        {{0, 0, 10, -1}, ParameterBlock(kMetal, "")},
    };
    for (int code = NONE; code <= OVERRUN_6000; ++code) {
        cases.push_back({{0, 0, code, NONE}, ParameterBlock(kMetal, kFunc1Lines[code])});
        cases.push_back({{0, 0, NONE, code}, ParameterBlock(kMetal, Func2Lines(code))});
    }
    for (const Case& c : cases) {
        const WizardSettings& s = c.settings;
        SCOPED_TRACE(testing::Message() << "settings " << s.McuType << " " << s.ModulatorType << " " << s.Function1
                                        << " " << s.Function2);
        const std::string text = BuildIgnitionSource(s, m_curves.roles(), kTime).text;
        EXPECT_EQ(Between(text, Banner("Параметры"), Text(217)), c.block);
    }
}

std::string ControllerBlock(const std::string& list, int registers, const std::string& configuration)
{
    return Banner("Контроллер") + "\r\n" + list + Text(registers) + "\r\n\r\n\r\n\r\n" + Banner("Конфигурация") +
           "\r\n    __CONFIG    " + configuration + "\r\n\r\n\r\n\r\n\r\n";
}

TEST_F(SourceWriter, ControllerBlocksAndRamMaps)
{
    struct Case {
        int mcu;
        std::string controller;
        int ramMap;
        int absent[2];
    };
    const Case cases[] = {
        {0,
         ControllerBlock("    LIST    p=16f84\r\n\r\n#define PIC16F84\r\n\r\n\r\n\r\n\r\n", 215,
                         "_CP_OFF & _WDT_ON & _PWRTE_ON & _XT_OSC"),
         218,
         {216, 219}},
        {1,
         ControllerBlock("    LIST    p=16f628\r\n\r\n#define PIC16F628\r\n\r\n\r\n\r\n\r\n", 216,
                         "_CP_OFF & _WDT_ON & _PWRTE_ON & _XT_OSC & _MCLRE_OFF & _LVP_OFF & _DATA_CP_OFF & "
                         "_BODEN_OFF"),
         219,
         {215, 218}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mcu);
        const std::string text = BuildIgnitionSource({c.mcu, 0, 1, 2}, m_curves.roles(), kTime).text;
        EXPECT_EQ(Between(text, Banner("Контроллер"), Banner("Параметры")), c.controller);
        EXPECT_NE(text.find(Text(217) + Text(c.ramMap) + Text(220) + "\r\n\r\n\r\n\r\n" + Banner("Таблица 1")),
                  std::string::npos);
        for (int number : c.absent)
            EXPECT_EQ(text.find(Text(number)), std::string::npos) << "text " << number;
    }
}

TEST_F(SourceWriter, UnknownControllerLeavesItsBlocksOutAndFails)
{
    const WizardSettings settings = {2, 0, 1, 2};
    EXPECT_EQ(WriteIgnitionSource(Path(), settings, m_curves.roles(), kTime), 0);
    const std::string written = ReadWholeFile(Path());
    const std::string text = BuildIgnitionSource(settings, m_curves.roles(), kTime).text;
    EXPECT_EQ(written, ToCp1251(text));

    EXPECT_NE(text.find(";           микроконтроллер - \r\n;           конфигурация шторки - "), std::string::npos);
    EXPECT_NE(text.find(Banner("Контроллер") + "\r\n" + Banner("Параметры")), std::string::npos);
    EXPECT_NE(text.find(ParameterBlock(kMetal, kFunc1Lines[1] + Func2Lines(2)) + Text(217) + Text(220) +
                        "\r\n\r\n\r\n\r\n" + Banner("Таблица 1")),
              std::string::npos);
    for (const char* absent : {"LIST", "__CONFIG", "#define PIC16F"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    EXPECT_EQ(text.substr(text.size() - 9), "    END\r\n");
}

TEST_F(SourceWriter, OtherOutOfRangeSettingsAndMissingCurvesFail)
{
    WizardCurves noCurve2 = m_curves.roles();
    noCurve2.curve2 = nullptr;
    // A curve whose table the builder refused has no table text.
    CurveState refusedTable = m_curves.curve1;
    refusedTable.m_strTable.clear();
    WizardCurves noTable1 = m_curves.roles();
    noTable1.curve1 = &refusedTable;
    const struct {
        WizardSettings settings;
        WizardCurves curves;
    } cases[] = {
        {{0, 2, 1, 2}, m_curves.roles()},  {{0, -1, 1, 2}, m_curves.roles()}, {{0, 0, 10, 2}, m_curves.roles()},
        {{0, 0, 1, -1}, m_curves.roles()}, {kStartSettings, noCurve2},        {kStartSettings, noTable1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteIgnitionSource(Path(), c.settings, c.curves, kTime), 0);
        EXPECT_FALSE(BuildIgnitionSource(c.settings, c.curves, kTime).complete);
        const std::string written = ReadWholeFile(Path());
        EXPECT_EQ(written.substr(written.size() - 9), "    END\r\n") << "the rest is still written";
    }
    const std::string text = BuildIgnitionSource(kStartSettings, noCurve2, kTime).text;
    EXPECT_NE(text.find("Table2;\r\n\r\n    addwf   PCL,F               ; Вычисляемый переход\r\n\r\n\r\n\r\n\r\n\r\n" +
                        Banner("Таблица 3")),
              std::string::npos);
}

TEST_F(SourceWriter, DateAndTimeCarryLeadingZeros)
{
    const struct {
        std::tm time;
        const char* line;
    } cases[] = {
        {Time(2024, 3, 1, 9, 5, 7), "\r\n; Дата: 01.03.2024, 09:05:07\r\n"},
        {Time(2023, 12, 31, 0, 5, 9), "\r\n; Дата: 31.12.2023, 00:05:09\r\n"},
        {Time(2000, 10, 9, 23, 59, 0), "\r\n; Дата: 09.10.2000, 23:59:00\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_NE(BuildIgnitionSource(kStartSettings, m_curves.roles(), c.time).text.find(c.line), std::string::npos)
            << c.line;
}

TEST_F(SourceWriter, ReplacesAnExistingFileCompletely)
{
    {
        std::ofstream old(Path(), std::ios::binary);
        old << std::string(200000, 'x');
    }
    WriteIgnitionSource(Path(), kStartSettings, m_curves.roles(), kTime);
    EXPECT_EQ(ReadWholeFile(Path()), ToCp1251(BuildIgnitionSource(kStartSettings, m_curves.roles(), kTime).text));
}

TEST_F(SourceWriter, FileThatCannotBeCreatedOrWrittenGivesZero)
{
    const std::string missingFolder = (m_dir.path() / "IGN_0001" / "IGNITION.ASM").string();
    EXPECT_EQ(WriteIgnitionSource(missingFolder, kStartSettings, m_curves.roles(), kTime), 0);
    EXPECT_FALSE(fs::exists(missingFolder));

    // Created, but every write fails as on a full disk.
    EXPECT_EQ(WriteIgnitionSource("/dev/full", kStartSettings, m_curves.roles(), kTime), 0);
}

TEST_F(SourceWriter, EndsWithTheOnlyEndLine)
{
    const std::string text = BuildIgnitionSource({1, 1, 9, 2}, m_curves.roles(), kTime).text;
    ASSERT_GE(text.size(), 9u);
    EXPECT_EQ(text.substr(text.size() - 9), "    END\r\n");
    EXPECT_EQ(text.find("\r\n    END"), text.size() - 11);
}

// Banner lines are 99 characters wide; a #define line's value starts in column
// 32 and its comment in column 40. Checked over the lines the writer makes
// itself, with the firmware texts and the tables taken out.
TEST_F(SourceWriter, GeneratedLinesKeepTheirColumns)
{
    for (const WizardSettings& settings : {WizardSettings{0, 0, 1, 2}, WizardSettings{1, 1, 3, 4},
                                           WizardSettings{0, 1, 9, 8}, WizardSettings{1, 0, 5, 6}}) {
        std::string text = BuildIgnitionSource(settings, m_curves.roles(), kTime).text;
        for (int number = 215; number <= 220; ++number)
            if (HasText(number))
                ReplaceAll(text, Text(number), "");
        for (int preset = 0; preset < 3; ++preset)
            ReplaceAll(text, PresetTable(preset), "");

        int banners = 0, defines = 0;
        for (std::size_t begin = 0, end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
            const std::string line = text.substr(begin, end - begin);
            const std::size_t width = *platform::Cp1251Width(line);
            if (line.size() > 1 && line.back() == '-' && (line[1] == '-' || line[1] == ' ')) {
                EXPECT_EQ(width, 99u) << line;
                ++banners;
            }
            const std::size_t semicolon = line.find(';');
            if (line.rfind("#define ", 0) == 0 && semicolon != std::string::npos) {
                EXPECT_EQ(*platform::Cp1251Width(line.substr(0, semicolon)), 40u) << line;
                const std::size_t name = line.find(' ', 8);
                const std::size_t value = line.find_first_not_of(' ', name);
                EXPECT_TRUE(value == 32 || value == 40) << line;
                ++defines;
            }
        }
        EXPECT_EQ(banners, 11);  // header, 2 around the summary, 3 sections, 3 tables with a rule each
        EXPECT_GE(defines, 5);
    }
}

TEST(WriteTemplate, WritesTheTextInCp1251OrFails)
{
    const TempDir dir;
    const std::string path = dir / "template.asm";
    platform::OutputFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_TRUE(WriteTemplate(file, 217));
    EXPECT_FALSE(WriteTemplate(file, 999));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadWholeFile(path), ToCp1251(Text(217)));
}

}  // namespace
