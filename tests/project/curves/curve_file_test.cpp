// A curve's file: what the program writes, what it reads back from the ways a
// spreadsheet saves it, and what it refuses, naming the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/cp1251.h"
#include "project/curves/angle_tables.h"
#include "project/curves/curve_file.h"
#include "project/curves/nearest_options.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/utf16_text.h"

using namespace project;

namespace {

// The lines joined with `end` after each.
std::string Joined(const std::vector<std::string>& lines, const std::string& end = "\r\n")
{
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

// Preset №2, "№2 ОППОЗИТ", in the file's own form.
const std::vector<std::string> kOpposed2Lines = {
    "об/мин;УОЗ в градусах",
    "1000;3,3",
    "2000;19,5",
    "3000;30,5",
    "4000;35,1",
    "5000;38,2",
    "6000;40,7",
    "7000;40,0",
    "8000;нет",
    "10000;нет",
};

constexpr int kOpposed2 = 1;

AskedAngle Degrees(const char* text, double degrees)
{
    return {text, degrees};
}

const AskedAngle kNoneAsked{"нет", std::nullopt};

// A curve as the tests of reading write it, and what reading it asks for.
const std::array<const char*, kSpeedPointCount> kMatrixAngles = {"-1,5", "19,5", "30,5", "35,1", "38,2",
                                                                 "40",   "40,0", "нет",  "нет"};
const AskedCurve kMatrixCurve = {Degrees("-1.5", -1.5),
                                 Degrees("19.5", 19.5),
                                 Degrees("30.5", 30.5),
                                 Degrees("35.1", 35.1),
                                 Degrees("38.2", 38.2),
                                 Degrees("40", 40.0),
                                 Degrees("40.0", 40.0),
                                 kNoneAsked,
                                 kNoneAsked};

}  // namespace

TEST(CurveFile, IsWrittenForARussianSpreadsheetSemicolonsDecimalCommasUtf8WithItsMark)
{
    EXPECT_EQ(CurveFileText(g_PresetAngleIndex[kOpposed2]), "\xEF\xBB\xBF" + Joined(kOpposed2Lines));
}

TEST(CurveFile, EveryPresetReadsBackAsItselfWithNothingToReport)
{
    for (int preset = 0; preset < kPresetCount; ++preset) {
        SCOPED_TRACE(g_strPresetNames[preset]);
        const platform::Expected<AskedCurve> asked = ParseCurveFile(CurveFileText(g_PresetAngleIndex[preset]));
        ASSERT_TRUE(asked) << asked.error();
        const TakenCurve taken = TakeNearestOptions(*asked);
        EXPECT_EQ(taken.angleIndex, g_PresetAngleIndex[preset]);
        EXPECT_EQ(taken.preset, preset);
        EXPECT_TRUE(taken.changes.empty());
    }
}

TEST(CurveFile, ReadsEitherSeparatorEitherDecimalMarkAndTheEncodingsSpreadsheetsSave)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"semicolons, decimal commas, marked UTF-8, CR LF",
         "\xEF\xBB\xBF" + Joined({"об/мин;УОЗ", "1000;-1,5", "2000;19,5", "3000;30,5", "4000;35,1", "5000;38,2",
                                  "6000;40", "7000;40,0", "8000;нет", "10000;нет"})},
        {"semicolons, decimal points, UTF-8 without the mark, LF",
         Joined({"об/мин;УОЗ", "1000;-1.5", "2000;19.5", "3000;30.5", "4000;35.1", "5000;38.2", "6000;40", "7000;40.0",
                 "8000;нет", "10000;нет"},
                "\n")},
        {"commas, decimal points", Joined({"rpm,angle", "1000,-1.5", "2000,19.5", "3000,30.5", "4000,35.1", "5000,38.2",
                                           "6000,40", "7000,40.0", "8000,нет", "10000,нет"})},
        {"commas, decimal commas in quotes",
         Joined({"\"об/мин\",\"УОЗ, градусы\"", "1000,\"-1,5\"", "2000,\"19,5\"", "\"3000\",\"30,5\"", "4000,\"35,1\"",
                 "5000,\"38,2\"", "6000,40", "7000,\"40,0\"", "8000,нет", "10000,\"нет\""})},
        {"cp1251, CR line ends, capitalised нет",
         platform::Utf8ToCp1251(Joined({"об/мин;УОЗ", "1000;-1,5", "2000;19,5", "3000;30,5", "4000;35,1", "5000;38,2",
                                        "6000;40", "7000;40,0", "8000;Нет", "10000;НЕТ"},
                                       "\r"))
             .bytes},
        {"a spreadsheet's leftovers: empty cells, spaces, blank lines, no last line end",
         Joined({"", "об/мин;УОЗ;;", "1000; -1,5 ;", " 2000 ;19,5", ";;", "3000;30,5;;;", "4000;35,1", "", "5000;38,2",
                 "6000;40", "7000;40,0", "8000;нет", "10000;нет;", ";;"}) +
             " ; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Expected<AskedCurve> asked = ParseCurveFile(c.bytes);
        ASSERT_TRUE(asked) << asked.error();
        EXPECT_EQ(*asked, kMatrixCurve);
    }
}

namespace {

// The curve's file in UTF-8 with this separator and line end; where commas
// separate, an angle alternately in quotes and with a decimal point.
std::string MatrixFile(char separator, const std::string& end)
{
    std::string text = std::string("об/мин") + separator + "УОЗ в градусах" + end;
    for (int p = 0; p < kSpeedPointCount; ++p) {
        std::string angle = kMatrixAngles[p];
        if (separator == ',' && p % 2 == 0)
            angle = "\"" + angle + "\"";
        else if (separator == ',')
            std::ranges::replace(angle, ',', '.');
        text += std::to_string(g_SpeedPoints[p].rpm) + separator + angle + end;
    }
    return text;
}

}  // namespace

TEST(CurveFile, LoadsUnderEverySeparatorEncodingAndLineEnd)
{
    using test_support::ByteOrder;
    using test_support::Utf16Bytes;
    const struct {
        const char* name;
        std::string (*bytes)(const std::string& utf8);
    } encodings[] = {
        {"UTF-8", [](const std::string& utf8) { return utf8; }},
        {"UTF-8 marked", [](const std::string& utf8) { return "\xEF\xBB\xBF" + utf8; }},
        {"UTF-16 LE", [](const std::string& utf8) { return Utf16Bytes(utf8, ByteOrder::Little); }},
        {"UTF-16 LE marked", [](const std::string& utf8) { return "\xFF\xFE" + Utf16Bytes(utf8, ByteOrder::Little); }},
        {"UTF-16 BE", [](const std::string& utf8) { return Utf16Bytes(utf8, ByteOrder::Big); }},
        {"UTF-16 BE marked", [](const std::string& utf8) { return "\xFE\xFF" + Utf16Bytes(utf8, ByteOrder::Big); }},
        {"cp1251", [](const std::string& utf8) { return platform::Utf8ToCp1251(utf8).bytes; }},
    };
    for (const char separator : {';', '\t', ','})
        for (const auto& encoding : encodings)
            for (const char* end : {"\r\n", "\n", "\r"}) {
                SCOPED_TRACE(testing::PrintToString(std::string(1, separator)) + " " + encoding.name + " " +
                             testing::PrintToString(std::string(end)));
                const platform::Expected<AskedCurve> asked = ParseCurveFile(encoding.bytes(MatrixFile(separator, end)));
                ASSERT_TRUE(asked) << asked.error();
                EXPECT_EQ(*asked, kMatrixCurve);
            }
}

namespace {

// kOpposed2Lines with line `number` (1 for the header) replaced by `text`.
std::string WithLine(int number, const std::string& text)
{
    std::vector<std::string> lines = kOpposed2Lines;
    lines[number - 1] = text;
    return Joined(lines);
}

std::string WithoutLine(int number)
{
    std::vector<std::string> lines = kOpposed2Lines;
    lines.erase(lines.begin() + (number - 1));
    return Joined(lines);
}

}  // namespace

TEST(CurveFile, RefusesWhatIsNotACurveNamingTheLineAndWhatIsWrong)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* where;  // how the message names the line; empty for a fault of the whole file
        const char* why;    // a word of what the message says is wrong
    };
    const std::string cp1251None = platform::Utf8ToCp1251("нет").bytes;
    const Case cases[] = {
        {"a wrong speed", WithLine(3, "2500;19,5"), "строка 3:", "2000"},
        {"speeds out of order", WithLine(2, "2000;19,5"), "строка 2:", "1000"},
        {"a speed that is not a number", WithLine(4, "три тысячи;30,5"), "строка 4:", "оборотов"},
        {"an angle that is not a number", WithLine(5, "4000;35,1°"), "строка 5:", "не угол"},
        {"an angle with two decimal marks", WithLine(5, "4000;35,1.5"), "строка 5:", "не угол"},
        {"no angle", WithLine(2, "1000"), "строка 2:", "два поля"},
        {"commas around a decimal comma", Joined({"об/мин,УОЗ", "1000,3,3", "2000,19.5"}), "строка 2:", "точка"},
        {"a tab among semicolons", WithLine(4, "3000\t30,5"),
         "строка 4:", "поля разделены табуляцией, а в других строках файла — точкой с запятой «;»"},
        {"a comma among semicolons", WithLine(4, "3000,30.5"), "строка 4:", "разделены запятой «,»"},
        {"semicolons among tabs", Joined({"об/мин\tУОЗ", "1000\t3,3", "2000;19,5", "3000\t30,5"}),
         "строка 3:", "разделены точкой с запятой «;», а в других строках файла — табуляцией"},
        {"no separator in a line", WithLine(4, "3000 30,5"), "строка 4:",
         "«3000 30,5» — нужны два поля, обороты и угол, а разделителя между ними нет; в других строках файла это "
         "точка с запятой «;», например «3000;3,3»"},
        {"no separator anywhere", Joined({"Кривая", "1000 3,3"}),
         "строка 2:", "ни точки с запятой «;», ни табуляции, ни запятой «,»"},
        {"an angle far above its point's options", WithLine(3, "2000;40,5"),
         "строка 3:", "угол «40,5» далеко за пределами возможных на 2000 об/мин (от 0.0 до 35.4)"},
        {"an angle far below them", WithLine(2, "1000;-6,6"), "строка 2:", "далеко за пределами"},
        {"absurd digits", WithLine(5, "4000;1234567890123456"), "строка 5:", "далеко за пределами"},
        {"absurd digits below", WithLine(7, "6000;-1234567890123456,5"), "строка 7:", "далеко за пределами"},
        {"UTF-8 with a stray byte", WithLine(8, "7000;40,0\xB0"), "строка 8:", "не из UTF-8"},
        {"a byte of no encoding known", "rpm;angle\r\n1000;3,3\x83\r\n", "строка 2:", "кодировка файла не распознана"},
        {"нет where the point has none", WithLine(4, "3000;нет"), "строка 4:", "не бывает"},
        {"an open quote", WithLine(6, "5000;\"38,2"), "строка 6:", "кавычка"},
        {"no header", WithoutLine(1), "строка 1:", "заголов"},
        {"a point missing", WithoutLine(10), "на строке 9", "10000"},
        {"a line too many", Joined(kOpposed2Lines) + "12000;нет\r\n", "строка 11:", "лишняя"},
        {"a line too long", WithLine(2, "1000;3,3" + std::string(300, ' ')), "строка 2:", "длиннее"},
        {"binary bytes", WithLine(3, std::string("2000;19\0,5", 10)), "строка 3:", "двоичные"},
        {"marked UTF-8 that is not", "\xEF\xBB\xBF" + WithLine(9, "8000;" + cp1251None), "строка 9:", "UTF-8"},
        {"marked UTF-16 that is not", "\xFF\xFE" + Joined(kOpposed2Lines), "строка 1:", "UTF-16"},
        {"nothing", "\r\n;;\r\n", "", "пуст"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Expected<AskedCurve> asked = ParseCurveFile(c.bytes);
        ASSERT_FALSE(asked);
        EXPECT_NE(asked.error().find(c.where), std::string::npos) << asked.error();
        EXPECT_NE(asked.error().find(c.why), std::string::npos) << asked.error();
    }
}

TEST(CurveFile, ReadingAndWritingNameTheFileAndRefuseWhatTheyCannotUse)
{
    const TempDir dir;
    const std::string saved = dir / "кривая.csv";
    ASSERT_TRUE(WriteCurveFile(saved, g_PresetAngleIndex[kOpposed2]));
    const platform::Expected<AskedCurve> read = ReadCurveFile(saved);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(TakeNearestOptions(*read).angleIndex, g_PresetAngleIndex[kOpposed2]);

    const std::string large = dir / "large.csv";
    std::ofstream(large, std::ios::binary) << Joined(kOpposed2Lines) << std::string(kCurveFileSizeLimit, ';');
    struct Case {
        std::string path;
        const char* why;
    };
    const Case refused[] = {
        {dir / "missing.csv", "такого файла нет"},
        {dir.path().string(), "не обычный файл, а папка"},
        {large, "слишком велик"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.path);
        const platform::Expected<AskedCurve> asked = ReadCurveFile(c.path);
        ASSERT_FALSE(asked);
        EXPECT_NE(asked.error().find("«" + c.path + "»"), std::string::npos) << asked.error();
        EXPECT_NE(asked.error().find(c.why), std::string::npos) << asked.error();
    }

    const std::string nowhere = dir / "no folder/curve.csv";
    const platform::Expected<void> written = WriteCurveFile(nowhere, g_PresetAngleIndex[kOpposed2]);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("«" + nowhere + "»"), std::string::npos) << written.error();
    EXPECT_FALSE(std::filesystem::exists(dir / "no folder"));

    // A link or a pipe at the name is left alone, the link's target untouched
    // and the pipe not waited on.
    const std::string victim = dir / "victim.txt", link = dir / "link.csv", pipe = dir / "pipe.csv";
    std::ofstream(victim) << "чужое";
    std::filesystem::create_symlink(victim, link);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    for (const std::string& taken : {link, pipe}) {
        const platform::Expected<void> refusal = WriteCurveFile(taken, g_PresetAngleIndex[kOpposed2]);
        ASSERT_FALSE(refusal) << taken;
        EXPECT_NE(refusal.error().find("не обычный файл"), std::string::npos) << refusal.error();
    }
    EXPECT_EQ(test_support::ReadWholeFile(victim), "чужое");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}
