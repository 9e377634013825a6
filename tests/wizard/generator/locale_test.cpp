// Finish with the stand-in for MPASM.EXE, then the bench's report on the
// project it made, under the locales users run them in: the same image and
// the same report in every one, since the firmware's names and keywords are
// read in ASCII alone.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "project/curves/angle_tables.h"
#include "project/curves/table_builder.h"
#include "tests/support/failure_of.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_locale.h"
#include "tests/support/temp_dir.h"
#include "tests/wizard/finish_support.h"
#include "wizard/generator/project_generator.h"

using namespace project;

namespace {

namespace fs = std::filesystem;
using test_support::CommandRun;
using test_support::ReadWholeFile;
using test_support::ShellQuoted;

// The bench's CSV without its date line, which says when it ran.
std::string WithoutDate(const std::string& csv)
{
    std::istringstream lines(csv);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("Дата;"))
            kept += line + '\n';
    return kept;
}

// The first line where two texts part, as "line N: «...» instead of «...»";
// empty when they are the same.
std::string FirstDifference(const std::string& found, const std::string& wanted)
{
    std::istringstream a(found), b(wanted);
    std::string x, y;
    for (int line = 1;; ++line) {
        const bool more = static_cast<bool>(std::getline(a, x));
        const bool wantedMore = static_cast<bool>(std::getline(b, y));
        if (!more && !wantedMore)
            return {};
        if (more != wantedMore || x != y)
            return "line " + std::to_string(line) + ": «" + (more ? x : "") + "» instead of «" + (wantedMore ? y : "") +
                   "»";
    }
}

struct Outcome {
    std::string image;
    CommandRun report;  // stdout alone
    std::string csv;
};

}  // namespace

TEST(Locales, FinishAndTheBenchsReportDoTheSameInEveryLocale)
{
    std::vector<CurveState> curves;
    for (const int preset : {1, 0, 2})
        curves.push_back({preset, g_PresetAngleIndex[preset], BuildTableText(g_PresetAngleIndex[preset])});
    const WizardSettings settings{1, 0, ENGINE_STOP, WARMING_SPARK};
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 1;

    std::optional<Outcome> first;
    for (const char* locale : {"C", "C.UTF-8", "tr_TR.UTF-8", "ru_RU.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        const ScopedLocale set(locale);
        ASSERT_TRUE(set.IsSet()) << locale << " is not installed (tools/deps.sh makes it)";
        TempDir work;
        ScopedCurrentDir inside(work.path());
        fs::copy_file(MPASM_ADAPTER, work / "MPASM.EXE");
        const finish_support::StandInPrograms programs;
        platform::LocalShell shell;

        const std::optional<std::string> failure =
            FailureOf(GenerateProject(shell, settings, {&curves[0], &curves[1], &curves[2]}, when));

        ASSERT_EQ(failure, std::nullopt);
        Outcome outcome;
        outcome.image = ReadWholeFile(work / "IGN_0001/IGNITION.HEX");
        EXPECT_NE(outcome.image, "");
        // The toolkit's notes on its runtime folder go to stderr, apart.
        outcome.report = test_support::RunShellCommand("(" + ShellQuoted(IGNITION_BENCH) + " --report IGN_0001 2>" +
                                                           ShellQuoted(work / "report.err") + ")",
                                                       work.path());
        EXPECT_EQ(outcome.report.status, 0) << ReadWholeFile(work / "report.err");
        outcome.csv = WithoutDate(ReadWholeFile(work / "IGN_0001/BENCH.csv"));
        EXPECT_NE(outcome.csv, "");
        if (!first) {
            first = outcome;
            continue;
        }
        EXPECT_EQ(FirstDifference(outcome.image, first->image), "");
        EXPECT_EQ(outcome.report.status, first->report.status);
        EXPECT_EQ(FirstDifference(outcome.report.output, first->report.output), "");
        EXPECT_EQ(FirstDifference(outcome.csv, first->csv), "");
    }
}
