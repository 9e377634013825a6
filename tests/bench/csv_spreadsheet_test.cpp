// The CSV as its readers take it: the Russian form under every separator a
// spreadsheet's import dialog ticks by default (tab, ',' and ';'), the C
// form under its ','; the verdict's first line in both; a comparison's
// figures, names and warnings in the file; and LibreOffice Calc itself
// opening the Russian form with its default import under the Russian locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string_view>
#include <vector>

#include "bench/core/command_line.h"
#include "bench/core/comparison.h"
#include "project/curves/angle_tables.h"
#include "project/curves/table_builder.h"
#include "tests/bench/project_maker.h"
#include "tests/support/file_bytes.h"
#include "tests/support/soffice.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace benchtest {
namespace {

// What a spreadsheet's import dialog splits at by default, and the C form's separator.
constexpr std::string_view kDialogSeparators = "\t,;", kCSeparators = ",";

struct Cell {
    std::string text;
    bool quoted = false;
};
using Record = std::vector<Cell>;

// The records of a CSV text as a reader takes them that splits at any of
// `separators`: a quoted field keeps separators and line breaks, a doubled
// quote in it is one.
std::vector<Record> Records(std::string_view text, std::string_view separators)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<Record> records;
    Record record(1);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '"' && i + 1 < text.size() && text[i + 1] == '"')
            record.back().text += text[++i];
        else if (c == '"')
            quoted = !quoted, record.back().quoted = true;
        else if (quoted || (c != '\n' && c != '\r' && separators.find(c) == std::string_view::npos))
            record.back().text += c;
        else if (c == '\n')
            records.push_back(std::exchange(record, Record(1)));
        else if (c != '\r')
            record.emplace_back();
    }
    if (record.size() > 1 || !record[0].text.empty())
        records.push_back(record);
    return records;
}

std::vector<std::string> Texts(const Record& record)
{
    std::vector<std::string> texts;
    for (const Cell& cell : record)
        texts.push_back(cell.text);
    return texts;
}

bool Empty(const Record& record)
{
    return std::all_of(record.begin(), record.end(), [](const Cell& cell) { return cell.text.empty(); });
}

// The parts of a file between its empty lines: the facts, the steady rows
// under their head, a block per transient case, and so on.
std::vector<std::vector<Record>> Parts(const std::vector<Record>& records)
{
    std::vector<std::vector<Record>> parts(1);
    for (const Record& record : records) {
        if (Empty(record))
            parts.emplace_back();
        else
            parts.back().push_back(record);
    }
    return parts;
}

// A figure in either form's notation, or nothing when the text is none.
std::optional<double> Number(std::string text)
{
    static const std::regex kFigure("-?[0-9]+([.,][0-9]+)?");
    if (!std::regex_match(text, kFigure))
        return std::nullopt;
    std::replace(text.begin(), text.end(), ',', '.');
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A figure that must be one.
double Figure(const std::string& text)
{
    const std::optional<double> value = Number(text);
    EXPECT_TRUE(value) << "«" << text << "» is no figure";
    return value.value_or(NAN);
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

const std::string kName = "IGN_0001";

// The second projects that the comparisons put beside the first.
enum class Second { OtherCurves, EarlierVersion, FirstVersion, HexDiffers };

// A first project of the wizard's defaults and four second ones, run once
// for all tests: other presets by the current version, the defaults by the
// version before the prediction and by the first version, and the defaults
// with one entry of curve 1's table changed in the HEX.
class BenchCsv : public ::testing::Test {
protected:
    struct Runs {
        TempDir dir;
        bench::BenchProject project;
        bench::BenchSettings settings;
        bench::BenchRun first;
        std::map<Second, bench::BenchRun> seconds;
    };

    static void SetUpTestSuite()
    {
        s_runs = std::make_unique<Runs>();
        const std::filesystem::path& dir = s_runs->dir.path();
        bench::BenchSettings& settings = s_runs->settings;
        settings.sweep.stepRpm = 4700;
        settings.sweep.transients.runs = 2;
        settings.sweep.transients.jitterPassages = 8;
        settings.sweep.transients.userRamps = {*bench::ParseRamp("4000-2000@15000")};  // its name holds a comma
        MakeProject(dir / kName);
        MakeProject(dir / Name(Second::OtherCurves), DefaultSettings(),
                    {g_PresetAngleIndex[5], g_PresetAngleIndex[6], g_PresetAngleIndex[7]});
        MakeProject(dir / Name(Second::EarlierVersion), DefaultSettings(), DefaultCurves(),
                    FirmwareVersion::kMeasuredCount);
        MakeProject(dir / Name(Second::FirstVersion), DefaultSettings(), DefaultCurves(), FirmwareVersion::kFirst);
        const std::filesystem::path hex = dir / Name(Second::HexDiffers);
        MakeProject(hex);
        picsim::ProgramWords image = picsim::ReadIntelHexFile(hex / "IGNITION.HEX").value();
        const SparkTable table = *BuildSparkTable(DefaultCurves().curve1);
        image[bench::TableAddress(bench::CurveRole::Curve1) + 1 + 54] =
            static_cast<std::uint16_t>(0x3400 | (table[54] - 3));
        std::ofstream(hex / "IGNITION.HEX", std::ios::binary) << IntelHexText(image);

        s_runs->project = LoadMadeProject(dir / kName);
        s_runs->first = bench::RunBench(s_runs->project, settings);
        for (const Second second :
             {Second::OtherCurves, Second::EarlierVersion, Second::FirstVersion, Second::HexDiffers})
            s_runs->seconds[second] = bench::RunBench(LoadMadeProject(dir / Name(second)), settings);
    }
    static void TearDownTestSuite() { s_runs.reset(); }

    static std::string Name(Second second) { return "IGN_000" + std::to_string(2 + static_cast<int>(second)); }
    static const bench::BenchRun& First() { return s_runs->first; }
    static const bench::BenchRun& Run(Second second) { return s_runs->seconds.at(second); }

    static std::string Csv(bench::CsvForm form, Second second)
    {
        return bench::RunCsv(First(), form, Facts(), Run(second), kName, Name(second));
    }
    static bench::CsvFacts Facts()
    {
        std::tm date{};
        date.tm_mday = 14, date.tm_mon = 2, date.tm_year = 125, date.tm_hour = 9, date.tm_min = 30;
        return bench::RunFacts(s_runs->project, s_runs->settings, date);
    }

private:
    static inline std::unique_ptr<Runs> s_runs;
};

// A field is quoted where the form's reader would split it, and reads back
// whole: the Russian form quotes a decimal comma, a tab and ';' as well, the
// C form keeps to its ',' (and both to quotes and line breaks).
TEST(BenchCsvFields, FieldsAReaderWouldSplitAreQuoted)
{
    const struct {
        std::string cell;
        bool quotedRussian, quotedC;
    } cases[] = {
        // clang-format off
        {"-0,63",             true,  true},
        {"Обороты, об/мин",   true,  true},
        {"сутки; ночь",       true,  false},
        {"a\tb",              true,  false},
        {"метка \"9,0\"",     true,  true},
        {"две\nстроки",       true,  true},
        {"строка\r",          true,  true},
        {"-0.63",             false, false},
        {"нет",               false, false},
        {"",                  false, false},
        // clang-format on
    };
    for (const auto& c : cases) {
        for (const auto& [form, separators, quoted] :
             {std::tuple(bench::CsvForm::Russian, kDialogSeparators, c.quotedRussian),
              std::tuple(bench::CsvForm::C, kCSeparators, c.quotedC)}) {
            SCOPED_TRACE(c.cell + (form == bench::CsvForm::C ? " (C)" : " (Russian)"));
            const std::string line = bench::CsvLine(form, {"до", c.cell, "после"});
            const std::vector<Record> records = Records(line, separators);
            ASSERT_EQ(records.size(), 1u) << line;
            EXPECT_EQ(Texts(records[0]), (std::vector<std::string>{"до", c.cell, "после"})) << line;
            EXPECT_EQ(records[0][1].quoted, quoted) << line;
        }
    }
}

// Every line of a run's file keeps its fields under the separators a
// spreadsheet ticks by default: the facts two, a steady row 16, a transient
// row 9, a compared point 7; the C form the same under ','.
TEST_F(BenchCsv, EveryLineKeepsItsFieldsUnderTheDefaultSeparators)
{
    const std::size_t cases = First().sweep.cases.size();
    for (const auto& [form, separators, steadyPart] : {std::tuple(bench::CsvForm::Russian, kDialogSeparators, 1u),
                                                       std::tuple(bench::CsvForm::C, kCSeparators, 0u)}) {
        SCOPED_TRACE(form == bench::CsvForm::C ? "C" : "Russian");
        const std::string csv = Csv(form, Second::EarlierVersion);
        const std::vector<std::vector<Record>> parts = Parts(Records(csv, separators));
        // Facts or not, the steady rows, a block per case, the comparison,
        // and in the C form the verdict's block.
        ASSERT_EQ(parts.size(), steadyPart + 1 + cases + 1 + (form == bench::CsvForm::C)) << csv;
        const bool russian = form == bench::CsvForm::Russian;
        std::vector<std::pair<const std::vector<Record>*, std::size_t>> widths = {
            {&parts[steadyPart], 16}, {&parts[steadyPart + 1 + cases], russian ? 7 : 9}};
        if (russian)
            widths.push_back({&parts[0], 2});
        else
            widths.push_back({&parts.back(), 2});
        for (std::size_t c = 0; c < cases; ++c)
            widths.push_back({&parts[steadyPart + 1 + c], 9});
        for (const auto& [part, width] : widths)
            for (const Record& record : *part)
                EXPECT_EQ(record.size(), width) << record[0].text;
        EXPECT_EQ(parts[steadyPart].size(), 1 + 3 * First().sweep.curves[0].rows.size());
        EXPECT_EQ(parts[steadyPart + 1 + cases].size(), 1u + 3 * kSpeedPointCount);
    }
}

// Both forms carry the verdict's first line, passed or failed: the Russian
// form as a fact, the C form in a last block of keys, so that its first line
// stays the steady rows' header.
TEST_F(BenchCsv, BothFormsCarryTheVerdictsFirstLine)
{
    for (const bench::BenchRun* run : {&First(), &Run(Second::EarlierVersion)}) {
        const std::string verdict = FirstLine(bench::FindingsText(*run));
        SCOPED_TRACE(verdict);
        EXPECT_EQ(verdict.rfind(run->verdict.passed ? "Прошивка выполняет" : "Прошивка не выполняет", 0), 0u);

        const std::vector<std::vector<Record>> russian =
            Parts(Records(bench::RunCsv(*run, bench::CsvForm::Russian, Facts()), kDialogSeparators));
        std::vector<std::vector<std::string>> facts;
        for (const Record& record : russian[0])
            facts.push_back(Texts(record));
        EXPECT_EQ(facts.back(), (std::vector<std::string>{"Вердикт", verdict}));
        EXPECT_EQ(facts.size(), Facts().size() + 1);

        const std::vector<std::vector<Record>> c =
            Parts(Records(bench::RunCsv(*run, bench::CsvForm::C, Facts()), kCSeparators));
        EXPECT_EQ(c[0][0][0].text, "curve");
        ASSERT_EQ(c.back().size(), 2u);
        EXPECT_EQ(Texts(c.back()[0]), (std::vector<std::string>{"key", "value"}));
        EXPECT_EQ(Texts(c.back()[1]), (std::vector<std::string>{"verdict", verdict}));
    }
    EXPECT_NE(First().verdict.passed, Run(Second::EarlierVersion).verdict.passed);
}

// The comparison travels with the terminal's text and both forms of the
// file: both projects named (never "1" and "2"), the second's figures at
// every chosen point, and what makes its figures other than its curves':
// an earlier version of the wizard, a table in its HEX that its summary does
// not give.
TEST_F(BenchCsv, TheComparisonNamesBothProjectsAndWhatMakesTheSecondDiffer)
{
    const struct {
        Second second;
        std::vector<std::string> warnings;  // how each of the second's warnings starts
    } cases[] = {
        {Second::OtherCurves, {}},
        {Second::EarlierVersion, {"IGN_0003 сделан версией мастера до предсказания замедления"}},
        {Second::FirstVersion, {"IGN_0004 сделан первой версией мастера"}},
        {Second::HexDiffers,
         {"IGN_0005: таблица в IGNITION.HEX не совпадает со сводкой в IGNITION.ASM (Характеристика 1)"}},
    };
    for (const auto& c : cases) {
        const std::string name = Name(c.second);
        SCOPED_TRACE(name);
        const bench::BenchRun& other = Run(c.second);
        const std::vector<std::string> head = bench::ComparisonHead(First(), other, kName, name);
        ASSERT_EQ(head.size(), 1 + c.warnings.size());
        EXPECT_EQ(head[0], kName + " и " + name + " (разница — " + name + " минус " + kName + ")");
        for (std::size_t w = 0; w < c.warnings.size(); ++w)
            EXPECT_EQ(head[1 + w].rfind(c.warnings[w], 0), 0u) << head[1 + w];

        // The terminal: the head, then per curve a table whose heads name both.
        const std::string text = bench::ComparisonText(First(), other, kName, name);
        EXPECT_EQ(text.rfind("Сравнение: " + head[0] + "\n", 0), 0u) << text;
        for (const std::string& line : head)
            EXPECT_NE(text.find(line + "\n"), std::string::npos) << line;
        for (const std::string& column : {"метка " + kName, "метка " + name, "УОЗ " + kName + ", °", "УОЗ " + name})
            EXPECT_NE(text.find(column), std::string::npos) << column << "\n" << text;
        EXPECT_EQ(text.find("метка 2"), std::string::npos) << text;

        // Both forms: the head as statements, the points as a block whose
        // columns name both projects (the Russian heads, the C form's first
        // two columns), with both realised advances and their difference.
        const std::vector<bench::PointComparison> points = bench::ComparePoints(First(), other);
        for (const bool russian : {true, false}) {
            SCOPED_TRACE(russian ? "Russian" : "C");
            const bench::CsvForm form = russian ? bench::CsvForm::Russian : bench::CsvForm::C;
            const std::vector<std::vector<Record>> parts =
                Parts(Records(Csv(form, c.second), russian ? kDialogSeparators : kCSeparators));
            std::vector<std::string> statements;
            for (const Record& record : russian ? parts.front() : parts.back())
                if (record[0].text == (russian ? "Сравнение" : "comparison"))
                    statements.push_back(record[1].text);
            EXPECT_EQ(statements, head);

            const std::vector<Record>& block = parts[parts.size() - (russian ? 1 : 2)];
            ASSERT_EQ(block.size(), 1 + points.size());
            const std::vector<std::string> heads = Texts(block[0]);
            const std::size_t first = russian ? 2 : 4;  // the first project's label
            if (russian) {
                EXPECT_NE(heads[2].find(kName), std::string::npos) << heads[2];
                EXPECT_NE(heads[3].find(name), std::string::npos) << heads[3];
                EXPECT_NE(heads[4].find(kName), std::string::npos) << heads[4];
                EXPECT_NE(heads[5].find(name), std::string::npos) << heads[5];
                EXPECT_NE(heads[6].find(name + " минус " + kName), std::string::npos) << heads[6];
            } else {
                EXPECT_EQ(heads,
                          (std::vector<std::string>{"project", "other_project", "curve", "rpm", "label", "other_label",
                                                    "advance_mean", "other_advance_mean", "difference"}));
            }
            for (std::size_t p = 0; p < points.size(); ++p) {
                const bench::PointComparison& point = points[p];
                const std::vector<std::string> row = Texts(block[1 + p]);
                if (!russian) {
                    EXPECT_EQ(row[0], kName);
                    EXPECT_EQ(row[1], name);
                }
                EXPECT_EQ(row[first - 2], bench::CsvCurveName(form, point.role));
                EXPECT_EQ(row[first - 1], std::to_string(point.rpm));
                const std::optional<double> realised = bench::RealisedAt(First().sweep, point.role, point.rpm);
                const std::optional<double> theirs = bench::RealisedAt(other.sweep, point.role, point.rpm);
                ASSERT_TRUE(realised && theirs) << point.rpm;
                EXPECT_NEAR(Figure(row[first + 2]), *realised, 0.005);
                EXPECT_NEAR(Figure(row[first + 3]), *theirs, 0.005);
                EXPECT_NEAR(Figure(row[first + 4]), *theirs - *realised, 0.005);
                for (const auto& [column, label] :
                     {std::pair(first, point.label), std::pair(first + 1, point.otherLabel)}) {
                    if (label == "нет") {
                        EXPECT_EQ(row[column], russian ? "нет" : "");
                    } else {
                        EXPECT_NEAR(Figure(row[column]), Figure(label), 0.05) << label;
                    }
                }
            }
        }
    }
}

// LibreOffice Calc opens the Russian form as a user gets it: a fresh profile
// under the Russian locale, the import dialog's defaults (tab, ',' and ';'
// ticked, Russian numbers). Every line keeps its columns, every figure comes
// back as a number of the same value, every text as that text.
TEST_F(BenchCsv, CalcOpensTheRussianFormWithItsDefaultImport)
{
    if (!test_support::SofficeInstalled())
        GTEST_SKIP() << test_support::kNoSoffice;
    const TempDir dir;
    const std::filesystem::path csv = dir.path() / "BENCH.csv", out = dir.path() / "out";
    const std::string written = Csv(bench::CsvForm::Russian, Second::EarlierVersion);
    std::ofstream(csv, std::ios::binary) << written;
    // Tab, ',' and ';'; '"' around text; UTF-8; from the first line; no
    // column formats; Russian. The export separates by tab and quotes every
    // text cell, so that a number is told from a text by its quotes.
    const test_support::CommandRun run = test_support::RunSoffice(
        dir.path() / "profile",
        "--infilter='Text - txt - csv (StarCalc):9/44/59,34,76,1,,1049'"
        " --convert-to 'csv:Text - txt - csv (StarCalc):9,34,76,1,,0,true,false,true' --outdir " +
            test_support::ShellQuoted(out.string()) + " " + test_support::ShellQuoted(csv.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<Record> sheet = Records(test_support::ReadWholeFile(out / "BENCH.csv"), "\t");
    const std::vector<Record> ours = Records(written, ";");

    // The sheet is as wide as the widest line written: a steady row.
    ASSERT_EQ(sheet.size(), ours.size()) << run.output;
    for (const Record& record : sheet)
        ASSERT_EQ(record.size(), 16u) << record[0].text;
    for (std::size_t r = 0; r < ours.size(); ++r) {
        for (std::size_t f = 0; f < sheet[r].size(); ++f) {
            const std::string mine = f < ours[r].size() ? ours[r][f].text : std::string();
            const Cell& cell = sheet[r][f];
            SCOPED_TRACE(std::to_string(r + 1) + ":" + std::to_string(f + 1) + " " + mine);
            if (ours[r][0].text == "Дата" && f == 1) {  // the spreadsheet takes the date for one
                EXPECT_FALSE(cell.text.empty());
            } else if (const std::optional<double> figure = Number(mine)) {
                EXPECT_FALSE(cell.quoted) << cell.text;
                EXPECT_DOUBLE_EQ(Figure(cell.text), *figure);
            } else {
                EXPECT_EQ(cell.text, mine);
                EXPECT_EQ(cell.quoted, !mine.empty());
            }
        }
    }
    // Say, the realised advance of the default curve at 1000 rpm.
    const auto row = std::find_if(sheet.begin(), sheet.end(), [](const Record& record) {
        return record[0].text == bench::CurveName(bench::CurveRole::Default) && record[1].text == "1000";
    });
    ASSERT_NE(row, sheet.end());
    EXPECT_NEAR(Figure((*row)[5].text), *bench::RealisedAt(First().sweep, bench::CurveRole::Default, 1000), 0.005);
}

}  // namespace
}  // namespace benchtest
