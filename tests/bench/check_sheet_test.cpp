// The check sheet as the mechanic gets it: each page of the PDF read back as
// text (the head of a table on every page it runs over, the SELECT inputs
// above it, a blank column for the reading, decimal commas, the plot's axes),
// the verdict on the sheet and on every page of one not to set the ignition by,
// and the file it is written to.
#include <gtest/gtest.h>

#include <QString>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <sys/stat.h>

#include "bench/core/check_sheet.h"
#include "bench/plot/check_sheet_document.h"
#include "tests/bench/project_maker.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace benchtest {
namespace {

using test_support::Lines;

const std::tm kDate = [] {
    std::tm date{};
    date.tm_year = 127;
    date.tm_mon = 4;
    date.tm_mday = 14;
    date.tm_hour = 9;
    date.tm_min = 30;
    return date;
}();
constexpr char kDateText[] = "14.05.2027";

// A sweep too coarse to judge the curves between their points; the sheet's
// speeds are among its speeds whatever the step, so its pages are those of
// the default sweep.
bench::BenchSettings Settings()
{
    bench::BenchSettings settings;
    settings.sweep.stepRpm = 4700;
    settings.sweep.transients.runs = 2;
    settings.sweep.transients.jitterPassages = 8;
    return settings;
}

class StopAtOnce : public bench::SweepProgress {
public:
    void Advanced(int, int) override {}
    bool Cancelled() const override { return true; }
};

// Words apart by any white space, as a line wraps them.
std::string Words(const std::string& text)
{
    std::istringstream in(text);
    std::string words;
    for (std::string word; in >> word;)
        words += (words.empty() ? "" : " ") + word;
    return words;
}

std::string FirstNonBlankLine(const std::string& text)
{
    for (const std::string& line : Lines(text))
        if (!Words(line).empty())
            return Words(line);
    return {};
}

// The text of each page, laid out as printed.
std::vector<std::string> Pages(const std::filesystem::path& pdf)
{
    const test_support::CommandRun text =
        test_support::RunShellCommand("pdftotext -layout " + test_support::ShellQuoted(pdf.string()) + " -");
    EXPECT_EQ(text.status, 0) << text.output;
    std::vector<std::string> pages;
    std::size_t from = 0;
    for (std::size_t end; (end = text.output.find('\f', from)) != std::string::npos; from = end + 1)
        pages.push_back(text.output.substr(from, end - from));
    return pages;
}

// The default project's runs, made once: a whole one, one that the sensor's
// delay fails, one stopped at once.
class CheckSheet : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TempDir>();
        MakeProject(s_dir->path() / "IGN_0001");
        s_project = std::make_unique<bench::BenchProject>(LoadMadeProject(s_dir->path() / "IGN_0001"));
        s_passed = std::make_unique<bench::BenchRun>(bench::RunBench(*s_project, Settings()));
        bench::BenchSettings late = Settings();
        late.sweep.sensorDelayUs = 400;
        s_failed = std::make_unique<bench::BenchRun>(bench::RunBench(*s_project, late));
        StopAtOnce stop;
        s_stopped = std::make_unique<bench::BenchRun>(bench::RunBench(*s_project, Settings(), &stop));
    }
    static void TearDownTestSuite()
    {
        s_passed.reset();
        s_failed.reset();
        s_stopped.reset();
        s_project.reset();
        s_dir.reset();
    }

    // Writes the run's sheet and reads its pages back.
    static std::vector<std::string> SheetOf(const bench::BenchRun& run, const std::string& name)
    {
        const std::filesystem::path file = s_dir->path() / name;
        const platform::Expected<void> written = bench::WriteCheckSheetPdf(file, *s_project, run, kDate);
        EXPECT_TRUE(written) << (written ? std::string() : written.error());
        return Pages(file);
    }

    static inline std::unique_ptr<TempDir> s_dir;
    static inline std::unique_ptr<bench::BenchProject> s_project;
    static inline std::unique_ptr<bench::BenchRun> s_passed, s_failed, s_stopped;
};

bool IsRpm(const std::string& line)
{
    std::istringstream in(line);
    std::string first;
    in >> first;
    return !first.empty() && first.find_first_not_of("0123456789") == std::string::npos && std::stoi(first) >= 600;
}

// Every page a table runs over starts its part with the curve's heading (what
// to do with the SELECT inputs) and the columns' head, and the reading's
// column stays blank; the whole sheet of the default project fits on three
// pages.
TEST_F(CheckSheet, HeadsEachPageOfATableWithTheSelectInputsAndTheColumns)
{
    const std::vector<std::string> pages = SheetOf(*s_passed, "passed.pdf");
    ASSERT_FALSE(pages.empty());
    EXPECT_LE(pages.size(), 3u);

    const struct {
        bench::CurveRole role;
        const char* inputs;
    } kCurves[] = {
        {bench::CurveRole::Default, "Ничего не замыкайте на массу"},
        {bench::CurveRole::Curve1, "Замкните на массу SELECT1, SELECT2 не замыкайте"},
        {bench::CurveRole::Curve2, "Замкните на массу SELECT2, SELECT1 не замыкайте"},
    };
    std::size_t parts = 0, rows = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const std::vector<std::string> lines = Lines(pages[p]);
        // Columns in characters, as the layout puts them.
        const QString readingHead = QStringLiteral("Измерено, °");
        qsizetype readingFrom = -1;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const qsizetype reading = QString::fromStdString(lines[i]).indexOf(readingHead);
            if (lines[i].find("Обороты, об/мин") != std::string::npos && reading >= 0) {
                ++parts;
                readingFrom = reading;
                // The heading right above, in one or two lines.
                const std::string above = Words((i >= 2 ? lines[i - 2] : "") + " " + (i >= 1 ? lines[i - 1] : ""));
                const auto curve = std::find_if(std::begin(kCurves), std::end(kCurves), [&](const auto& c) {
                    return above.find(std::string(bench::CurveName(c.role)) + " — ") != std::string::npos;
                });
                ASSERT_NE(curve, std::end(kCurves)) << above;
                EXPECT_NE(above.find(curve->inputs), std::string::npos) << above;
            } else if (IsRpm(lines[i]) && readingFrom >= 0) {
                ++rows;
                EXPECT_TRUE(QString::fromStdString(lines[i]).mid(readingFrom, readingHead.size()).trimmed().isEmpty())
                    << lines[i];
            } else if (Words(lines[i]).empty()) {
                readingFrom = -1;  // a table part ends
            }
            if (IsRpm(lines[i])) {
                EXPECT_GE(readingFrom, 0) << "a row without the columns' head: " << lines[i];
            }
        }
    }
    std::size_t sheetRows = 0;
    for (const bench::SheetCurve& curve : bench::CheckSheetCurves(*s_passed))
        sheetRows += curve.rows.size();
    EXPECT_EQ(rows, sheetRows);  // every row once, none lost at a page break
    EXPECT_GT(parts, 3u);        // a table runs over a page
}

// Every number with a decimal comma, the date aside; the plot on the sheet
// names both its axes, the dwell's too.
TEST_F(CheckSheet, WritesDecimalCommasAndTitlesBothAxesOfThePlot)
{
    const std::vector<std::string> pages = SheetOf(*s_failed, "commas.pdf");
    ASSERT_FALSE(pages.empty());
    std::string text;
    for (const std::string& page : pages)
        text += page;
    for (std::size_t at; (at = text.find(kDateText)) != std::string::npos;)
        text.erase(at, std::string(kDateText).size());
    std::smatch point;
    EXPECT_FALSE(std::regex_search(text, point, std::regex("[0-9]\\.[0-9]"))) << point.str();
    EXPECT_TRUE(std::regex_search(text, std::regex("[0-9],[0-9]")));

    const std::size_t rpmAxis = pages[0].find("Частота вращения, об/мин");
    ASSERT_NE(rpmAxis, std::string::npos) << pages[0];
    const std::string plot = pages[0].substr(0, rpmAxis);
    EXPECT_NE(plot.find("УОЗ, °"), std::string::npos) << plot;
    EXPECT_NE(plot.find("Накопление, мс"), std::string::npos) << plot;
}

// The sheet carries the verdict's first line; one whose figures are not to
// set the ignition by says so at the top of every page.
TEST_F(CheckSheet, CarriesTheVerdictAndWarnsOnEveryPageWhenNotToSetBy)
{
    const struct {
        const bench::BenchRun* run;
        const char* warning;  // nullptr: none
    } cases[] = {
        {s_passed.get(), nullptr},
        {s_failed.get(), "Прошивка не выполняет выбранные кривые"},
        {s_stopped.get(), "Развёртка остановлена"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning ? c.warning : "passed");
        const std::vector<std::string> pages = SheetOf(*c.run, "verdict.pdf");
        ASSERT_FALSE(pages.empty());
        const std::string findings = bench::FindingsText(*c.run);
        const std::string firstLine =
            std::regex_replace(findings.substr(0, findings.find('\n')), std::regex("([0-9])\\.([0-9])"), "$1,$2");
        EXPECT_NE(Words(pages[0]).find(Words(firstLine)), std::string::npos) << firstLine << "\n" << pages[0];
        for (const std::string& page : pages) {
            const std::string top = FirstNonBlankLine(page);
            if (c.warning) {
                EXPECT_EQ(top.rfind(c.warning, 0), 0u) << top;
                EXPECT_NE(top.find("не для регулировки"), std::string::npos) << top;
            } else {
                EXPECT_EQ(page.find("не для регулировки"), std::string::npos) << page;
            }
        }
    }
    EXPECT_EQ(FirstNonBlankLine(SheetOf(*s_passed, "verdict.pdf")[0]), "Лист проверки зажигания стробоскопом");
}

// The sheet goes only where a PDF or nothing stands: a link, a pipe, a folder
// or another document at the name is left as it is, with a message (and a
// pipe without waiting on it).
TEST_F(CheckSheet, WritesOnlyOverAPdfOrNothing)
{
    enum class Stand { Nothing, Pdf, EmptyFile, Document, Link, Pipe, Folder };
    const struct {
        Stand stand;
        const char* says;  // nullptr: written
    } cases[] = {
        {Stand::Nothing, nullptr},          {Stand::Pdf, nullptr},
        {Stand::EmptyFile, nullptr},        {Stand::Document, "не документ PDF"},
        {Stand::Link, "не обычный файл"},   {Stand::Pipe, "не обычный файл"},
        {Stand::Folder, "не обычный файл"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stand));
        const TempDir dir;
        const std::filesystem::path sheet = dir.path() / "CHECK.pdf", victim = dir.path() / "victim.txt";
        const std::string kept = "%PDF-1.4 a sheet of last week\n";
        std::ofstream(victim) << "не трогать\n";
        switch (c.stand) {
        case Stand::Nothing:
            break;
        case Stand::Pdf:
            std::ofstream(sheet) << kept;
            break;
        case Stand::EmptyFile:
            std::ofstream{sheet};
            break;
        case Stand::Document:
            std::ofstream(sheet) << "Протокол испытаний\n";
            break;
        case Stand::Link:
            std::filesystem::create_symlink(victim, sheet);
            break;
        case Stand::Pipe:
            ASSERT_EQ(::mkfifo(sheet.c_str(), 0600), 0);
            break;
        case Stand::Folder:
            std::filesystem::create_directory(sheet);
            break;
        }
        const std::string before = std::filesystem::is_regular_file(sheet) ? test_support::ReadWholeFile(sheet) : "";
        const platform::Expected<void> written = bench::WriteCheckSheetPdf(sheet, *s_project, *s_passed, kDate);
        EXPECT_TRUE(test_support::ReadWholeFile(victim) == "не трогать\n") << "written through the link";
        EXPECT_EQ(written.has_value(), !c.says);
        if (!c.says) {
            EXPECT_EQ(test_support::ReadWholeFile(sheet).rfind("%PDF-", 0), 0u);
            EXPECT_NE(test_support::ReadWholeFile(sheet), kept);
            continue;
        }
        if (!written) {
            EXPECT_NE(written.error().find(c.says), std::string::npos) << written.error();
            EXPECT_NE(written.error().find("CHECK.pdf"), std::string::npos) << written.error();
        }
        const std::filesystem::file_status status = std::filesystem::symlink_status(sheet);
        EXPECT_EQ(status.type(), c.stand == Stand::Link     ? std::filesystem::file_type::symlink
                                 : c.stand == Stand::Pipe   ? std::filesystem::file_type::fifo
                                 : c.stand == Stand::Folder ? std::filesystem::file_type::directory
                                                            : std::filesystem::file_type::regular);
        if (c.stand == Stand::Document) {
            EXPECT_EQ(test_support::ReadWholeFile(sheet), before);
        }
    }
}

}  // namespace
}  // namespace benchtest
