// Curve files as LibreOffice Calc itself saves them under the Russian locale
// (a decimal comma): a sheet of a curve exported with each separator and in
// each character set Calc offers, every file read back to the same nine
// angles.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "project/curves/angle_tables.h"
#include "project/curves/curve_file.h"
#include "project/curves/nearest_options.h"
#include "tests/support/file_bytes.h"
#include "tests/support/soffice.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace {

struct SheetPoint {
    const char* value;  // as the sheet stores it; nullptr for the text "нет"
    std::optional<double> degrees;
};

// A curve with a negative angle, fractions and a whole number among them.
const std::array<SheetPoint, kSpeedPointCount> kSheet = {{
    {"-1.5", -1.5},
    {"19.5", 19.5},
    {"30.5", 30.5},
    {"35.1", 35.1},
    {"38.2", 38.2},
    {"40.7", 40.7},
    {"40", 40.0},
    {nullptr, std::nullopt},
    {nullptr, std::nullopt},
}};

std::string TextCell(const std::string& text)
{
    return "<table:table-cell office:value-type=\"string\"><text:p>" + text + "</text:p></table:table-cell>";
}

std::string NumberCell(const std::string& value)
{
    return "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\"/>";
}

// The sheet as a flat OpenDocument spreadsheet: numbers stored as numbers,
// so that Calc writes them in the locale's own way.
std::string FlatSheet()
{
    std::string rows = "<table:table-row>" + TextCell("об/мин") + TextCell("УОЗ в градусах") + "</table:table-row>";
    for (int p = 0; p < kSpeedPointCount; ++p)
        rows += "<table:table-row>" + NumberCell(std::to_string(g_SpeedPoints[p].rpm)) +
                (kSheet[p].value ? NumberCell(kSheet[p].value) : TextCell("нет")) + "</table:table-row>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
           " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\""
           " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
           "<office:body><office:spreadsheet><table:table table:name=\"Кривая\">" +
           rows + "</table:table></office:spreadsheet></office:body></office:document>\n";
}

// An export: the filter's tokens (the separator's code, the quote's, the
// character set: 76 UTF-8, 65535 UTF-16, 34 cp1251) and what its file must
// hold to be what it is meant to be.
struct Export {
    const char* name;
    const char* tokens;
    std::string mark;  // how the file starts
    std::string sign;  // bytes it holds: the separator and a decimal comma in its encoding
};

const std::string kUtf16Decimal = std::string("1\0009\000,\0005\000", 8);  // "19,5" in UTF-16 LE

const Export kExports[] = {
    {"semicolons, UTF-8", "59,34,76,1", "\"", ";19,5"},
    {"tabs, UTF-8", "9,34,76,1", "\"", "\t19,5"},
    {"commas, UTF-8", "44,34,76,1", "\"", ",\"19,5\""},
    {"semicolons, UTF-16", "59,34,65535,1", "\xFF\xFE", std::string(";\0", 2) + kUtf16Decimal},
    {"tabs, UTF-16", "9,34,65535,1", "\xFF\xFE", std::string("\t\0", 2) + kUtf16Decimal},
    {"semicolons, cp1251", "59,34,34,1", "\"\xEE\xE1", ";19,5"},  // "об" in cp1251
    {"tabs, cp1251", "9,34,34,1", "\"\xEE\xE1", "\t19,5"},
};

void ExpectTheSheetsCurve(const std::filesystem::path& file)
{
    const platform::Expected<AskedCurve> asked = ReadCurveFile(file.string());
    ASSERT_TRUE(asked) << asked.error();
    for (int p = 0; p < kSpeedPointCount; ++p)
        EXPECT_EQ((*asked)[p].degrees, kSheet[p].degrees) << g_SpeedPoints[p].rpm;
    EXPECT_TRUE(TakeNearestOptions(*asked).changes.empty());
}

}  // namespace

TEST(CurveSpreadsheet, EveryFileCalcSavesOfACurveReadsBackAsTheSameNineAngles)
{
    if (!test_support::SofficeInstalled())
        GTEST_SKIP() << test_support::kNoSoffice;
    const TempDir dir;
    const std::filesystem::path sheet = dir.path() / "curve.fods";
    std::ofstream(sheet, std::ios::binary) << FlatSheet();
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.name);
        const std::filesystem::path out = dir.path() / e.tokens;
        const test_support::CommandRun run = test_support::RunSoffice(
            dir.path() / "profile",
            "--convert-to " + test_support::ShellQuoted(std::string("csv:Text - txt - csv (StarCalc):") + e.tokens) +
                " --outdir " + test_support::ShellQuoted(out.string()) + " " +
                test_support::ShellQuoted(sheet.string()));
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string bytes = test_support::ReadWholeFile(out / "curve.csv");
        ASSERT_EQ(bytes.rfind(e.mark, 0), 0u) << testing::PrintToString(bytes);
        ASSERT_NE(bytes.find(e.sign), std::string::npos) << testing::PrintToString(bytes);
        ExpectTheSheetsCurve(out / "curve.csv");
        // Some tools pass UTF-16 on without its mark.
        if (e.mark == "\xFF\xFE") {
            SCOPED_TRACE("without the mark");
            std::ofstream(out / "unmarked.csv", std::ios::binary) << bytes.substr(e.mark.size());
            ExpectTheSheetsCurve(out / "unmarked.csv");
        }
    }
}
