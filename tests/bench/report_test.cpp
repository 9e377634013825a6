// IgnitionBench --report as users run it on generated folders: exit codes,
// the files it writes (both forms of the CSV read back, the transient cases'
// blocks among them, the plot, the check sheet read back as text), the
// comparison of two projects, an earlier firmware that fails a slowing case,
// and the folder it writes into treated as outside input (links and pipes in
// its files' place).
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

#include "bench/core/bench_run.h"
#include "bench/core/command_line.h"
#include "bench/core/curve_targets.h"
#include "bench/core/sweep.h"
#include "bench/core/transient_figures.h"
#include "platform/format.h"
#include "project/curves/angle_tables.h"
#include "project/curves/table_builder.h"
#include "tests/bench/project_maker.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace benchtest {
namespace {

using test_support::Lines;

test_support::CommandRun Bench(const std::string& arguments)
{
    return test_support::RunShellCommand(test_support::ShellQuoted(IGNITION_BENCH) + " " + arguments + " </dev/null");
}

std::string Quoted(const std::filesystem::path& path)
{
    return test_support::ShellQuoted(path.string());
}

// The fields of a CSV line, a quoted field's quotes undone.
std::vector<std::string> Fields(const std::string& line, char separator)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"')
            fields.back() += line[++i];
        else if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == separator && !quoted)
            fields.emplace_back();
        else
            fields.back() += line[i];
    }
    return fields;
}

// A figure in either form's notation, whatever the locale.
double Number(std::string text)
{
    std::replace(text.begin(), text.end(), ',', '.');
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

// The line of the steady rows' head: in the Russian form after its facts
// (however many there are) and an empty line, in the C form the first.
std::size_t SteadyHead(const std::vector<std::string>& lines, const std::string& head)
{
    const auto line =
        std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
    EXPECT_NE(line, lines.end()) << head;
    return static_cast<std::size_t>(line - lines.begin());
}
const std::string kRussianHead = "Характеристика;\"Обороты, об/мин\";", kCHead = "curve,rpm,index_low,";

// A transient case's block of the CSV: its head line and its rows' fields.
struct CsvBlock {
    std::string head;
    std::vector<std::vector<std::string>> rows;
};

// The transient cases' blocks after the steady rows that follow line
// `steadyHead`: each one an empty line, a head line and its rows (other
// blocks, a comparison's or the C form's last one, left out).
std::vector<CsvBlock> TransientBlocks(const std::vector<std::string>& lines, std::size_t steadyHead, char separator)
{
    const std::string caseHead = separator == ';' ? "Случай;" : "case,";
    std::vector<CsvBlock> blocks;
    bool inCase = false;
    for (std::size_t i = steadyHead + 1; i < lines.size(); ++i) {
        if (lines[i].empty() && i + 1 < lines.size()) {
            inCase = lines[++i].rfind(caseHead, 0) == 0;
            if (inCase)
                blocks.push_back({lines[i], {}});
        } else if (inCase) {
            blocks.back().rows.push_back(Fields(lines[i], separator));
        }
    }
    return blocks;
}

// Where the tests' earlier projects lie.
const std::filesystem::path kFixtures = BENCH_FIXTURES;

TEST(BenchReport, PassesOnTheWizardsFolderAndWritesPlotAndTable)
{
    const TempDir dir;
    const std::filesystem::path folder = dir.path() / "IGN_0001";
    MakeProject(folder);
    const test_support::CommandRun run = Bench("--report " + test_support::ShellQuoted(folder.string()));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Прошивка выполняет выбранные кривые"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Отклонение от меток"), std::string::npos);
    const QImage plot(QString::fromStdString((folder / "BENCH.png").string()));
    EXPECT_GE(plot.width(), 800);
    // A line per curve and speed, then a block per transient case.
    const std::size_t speeds = bench::SweepSpeeds({}).size();
    const std::vector<std::string> csv = Lines(test_support::ReadWholeFile(folder / "BENCH.csv"));
    const std::size_t head = SteadyHead(csv, kRussianHead);
    ASSERT_GT(csv.size(), head + 1 + 3 * speeds);
    EXPECT_EQ(csv[head + 1 + 3 * speeds], "");
    EXPECT_EQ(TransientBlocks(csv, head, ';').size(), bench::TransientCases({}).size());
}

// Both forms of the CSV, read back: the Russian one opens in a Russian
// spreadsheet (';', decimal comma, "нет", the facts first), the C form is the
// plain one for programs; a prefix keeps a second run from overwriting the first.
TEST(BenchReport, WritesTheCsvInBothFormsUnderItsPrefix)
{
    const TempDir dir;
    const std::filesystem::path folder = dir.path() / "IGN_0007";
    MakeProject(folder);
    ASSERT_EQ(Bench("--report " + Quoted(folder) + " --step 4700").status, 0);
    const test_support::CommandRun second =
        Bench("--report " + Quoted(folder) + " --step 4700 --csv-c --output-prefix RUN2");
    ASSERT_EQ(second.status, 0) << second.output;
    ASSERT_TRUE(std::filesystem::exists(folder / "RUN2.png"));

    const std::vector<std::string> russian = Lines(test_support::ReadWholeFile(folder / "BENCH.csv"));
    const std::size_t head = SteadyHead(russian, kRussianHead);
    ASSERT_GT(russian.size(), 6u);
    EXPECT_EQ(russian[0], "\xEF\xBB\xBFПапка проекта;" + folder.string());
    EXPECT_EQ(russian[3], "Тактов;4");
    EXPECT_EQ(russian[4], "Цилиндров;4");
    EXPECT_EQ(russian[5], "\"Задержка датчика, мкс\";0");
    EXPECT_EQ(russian[head - 1], "");
    const std::vector<std::string> c = Lines(test_support::ReadWholeFile(folder / "RUN2.csv"));
    EXPECT_EQ(SteadyHead(c, kCHead), 0u);

    // Row by row the same figures, in each form's notation.
    int points = 0, none = 0;
    bench::SweepSettings step;
    step.stepRpm = 4700;
    const std::size_t rows = 3 * bench::SweepSpeeds(step).size();
    ASSERT_GT(c.size(), rows + 1);
    ASSERT_GT(russian.size(), head + rows + 1);
    EXPECT_EQ(c[rows + 1], "");
    EXPECT_EQ(russian[head + rows + 1], "");
    for (std::size_t i = 1; i <= rows; ++i) {
        const std::vector<std::string> plain = Fields(c[i], ',');
        const std::vector<std::string> local = Fields(russian[head + i], ';');
        ASSERT_EQ(plain.size(), local.size()) << c[i];
        EXPECT_EQ(plain[1], local[1]);
        for (const std::size_t column : {5u, 9u}) {  // mean advance, dwell
            std::string comma = plain[column];
            std::replace(comma.begin(), comma.end(), '.', ',');
            EXPECT_EQ(local[column], comma) << c[i];
        }
        if (local[4] == "нет") {
            EXPECT_EQ(plain[4], "");
            ++none;
        } else if (!local[4].empty()) {
            EXPECT_NE(local[4].find(','), std::string::npos);
            ++points;
        }
    }
    EXPECT_EQ(points, 3 * 7);  // the default presets say "нет" at 8000 and 10000 rpm
    EXPECT_EQ(none, 3 * 2);
}

// The transient blocks of both forms read back into the figures of the run:
// a block per case, its rows curve by curve and band by band; only the
// jitter case has the spread and the tail, and a case whose name holds a
// comma keeps it whole in the C form.
TEST(BenchCsv, TransientBlocksReadBackAsTheFiguresOfTheRun)
{
    const TempDir dir;
    MakeProject(dir.path());
    const bench::BenchProject project = LoadMadeProject(dir.path());
    bench::BenchSettings settings;
    settings.sweep.stepRpm = 4700;
    settings.sweep.transients.runs = 2;
    settings.sweep.transients.jitterPassages = 8;
    settings.sweep.transients.userRamps = {*bench::ParseRamp("4000-2000@15000")};
    const bench::BenchRun run = bench::RunBench(project, settings);
    const std::vector<bench::TransientFigures> figures = bench::TransientFiguresOf(run.sweep);
    ASSERT_NE(run.sweep.cases.back().name.find(','), std::string::npos);  // the user's ramp

    const struct {
        bench::CsvForm form;
        char separator;
        std::string steadyHead;
        const char* head;
        std::array<const char*, 3> curves;
    } forms[] = {
        {bench::CsvForm::Russian,
         ';',
         kRussianHead,
         "Случай;Характеристика;\"Полоса, об/мин\";Искр;",
         {"Характеристика по умолчанию", "Характеристика 1", "Характеристика 2"}},
        {bench::CsvForm::C, ',', kCHead, "case,curve,band_rpm,sparks,", {"default", "curve1", "curve2"}},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.head);
        const std::vector<std::string> lines =
            Lines(bench::SweepCsv(run.sweep, run.targets, f.form, {bench::RunFacts(project, settings, {}), {}, {}, {}}));
        const std::vector<CsvBlock> blocks = TransientBlocks(lines, SteadyHead(lines, f.steadyHead), f.separator);
        ASSERT_EQ(blocks.size(), run.sweep.cases.size());
        for (std::size_t c = 0; c < blocks.size(); ++c) {
            const bench::TransientCase& transient = run.sweep.cases[c];
            EXPECT_EQ(blocks[c].head.rfind(f.head, 0), 0u) << blocks[c].head;
            std::size_t r = 0;
            for (const bench::TransientFigures& curve : figures) {
                if (curve.caseIndex != c)
                    continue;
                for (const bench::TransientBand& band : curve.bands) {
                    ASSERT_LT(r, blocks[c].rows.size()) << transient.name;
                    const std::vector<std::string>& row = blocks[c].rows[r++];
                    ASSERT_EQ(row.size(), 9u);
                    EXPECT_EQ(row[0], transient.name);
                    EXPECT_EQ(row[1], f.curves[static_cast<int>(curve.role)]);
                    EXPECT_EQ(row[2], std::to_string(band.rpm));
                    EXPECT_EQ(row[3], std::to_string(band.sparks));
                    EXPECT_NEAR(Number(row[4]), band.meanOverAdvance, 0.005);
                    EXPECT_NEAR(Number(row[5]), band.worstOverAdvance, 0.005);
                    EXPECT_EQ(row[6], std::to_string(band.exitSparks));
                    if (transient.AtChosenPoints()) {
                        EXPECT_NEAR(Number(row[7]), band.deviation, 0.005);
                        EXPECT_NEAR(Number(row[8]), band.percentile99, 0.005);
                    } else {
                        EXPECT_EQ(row[7] + row[8], "");
                    }
                }
            }
            EXPECT_EQ(r, blocks[c].rows.size()) << transient.name;
            EXPECT_GT(r, 0u) << transient.name;
        }
    }
}

// A project of the version before the firmware predicted a slowing shaft:
// its sparks come early while the shaft slows, so the report fails, and the
// worst band of its CSV is the one the verdict names, in the case's table
// above it, and on the check sheet.
TEST(BenchReport, AnEarlierFirmwareFailsOnASlowingCaseAndNamesItsWorstBand)
{
    const TempDir dir;
    const std::filesystem::path folder = dir.path() / "IGN_0001", sheet = dir.path() / "sheet.pdf";
    std::filesystem::copy(kFixtures / "measured_count", folder);
    const test_support::CommandRun run =
        Bench("--report " + Quoted(folder) + " --step 4700 --csv-c --sheet " + Quoted(sheet));
    ASSERT_EQ(run.status, 1) << run.output;

    const std::vector<std::string> csv = Lines(test_support::ReadWholeFile(folder / "BENCH.csv"));
    const std::vector<CsvBlock> blocks = TransientBlocks(csv, SteadyHead(csv, kCHead), ',');
    const std::vector<std::string>* worst = nullptr;
    for (const CsvBlock& block : blocks)
        for (const std::vector<std::string>& row : block.rows)
            if (!worst || Number(row[4]) > Number((*worst)[4]))
                worst = &row;
    ASSERT_TRUE(worst);
    const std::string& name = (*worst)[0];
    const std::vector<bench::TransientCase> cases = bench::TransientCases({});
    const auto transient = std::find_if(cases.begin(), cases.end(), [&](const auto& c) { return c.name == name; });
    ASSERT_NE(transient, cases.end()) << name;
    EXPECT_LT(transient->ramp.rateRpmPerS, 0) << name;

    constexpr const char* kCurveKeys[] = {"default", "curve1", "curve2"};
    const auto key = std::find(std::begin(kCurveKeys), std::end(kCurveKeys), (*worst)[1]);
    ASSERT_NE(key, std::end(kCurveKeys));
    const std::string curve = bench::CurveName(static_cast<bench::CurveRole>(key - std::begin(kCurveKeys)));
    const std::string finding = platform::Format("ОШИБКА: %s: %s, %.0f°: ", curve.c_str(), name.c_str(),
                                                 bench::EngineLayout{}.PassageDegrees());
    const std::vector<std::string> lines = Lines(run.output);
    const auto line =
        std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(finding, 0) == 0; });
    ASSERT_NE(line, lines.end()) << finding << "\n" << run.output;
    EXPECT_NE(line->find(" при " + (*worst)[2] + " об/мин — "), std::string::npos) << *line;
    EXPECT_NE(run.output.find(curve + ": " + name + " — опережение сверх установившейся кривой"), std::string::npos);

    const test_support::CommandRun text = test_support::RunShellCommand("pdftotext -layout " + Quoted(sheet) + " -");
    ASSERT_EQ(text.status, 0) << text.output;
    EXPECT_NE(text.output.find(name + ": +"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find(": в пределах допуска"), std::string::npos) << text.output;
}

TEST(BenchReport, OneWrongTableEntryFailsNamingTheSpeed)
{
    const TempDir dir;
    MakeProject(dir.path());
    picsim::ProgramWords image = picsim::ReadIntelHexFile(dir / "IGNITION.HEX").value();
    const SparkTable table = *BuildSparkTable(DefaultCurves().curve1);
    image[bench::TableAddress(bench::CurveRole::Curve1) + 1 + 54] =
        static_cast<std::uint16_t>(0x3400 | (table[54] - 3));
    std::ofstream(dir / "IGNITION.HEX", std::ios::binary) << IntelHexText(image);
    const test_support::CommandRun run =
        Bench("--report " + test_support::ShellQuoted(dir.path().string()) + " --step 500");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Характеристика 1, 3000 об/мин: искра"), std::string::npos) << run.output;
}

// The sensor's delay makes every spark later; the tolerance decides whether
// that still meets the labels.
TEST(BenchReport, SensorDelayAndToleranceReachTheVerdict)
{
    const TempDir dir;
    MakeProject(dir.path());
    const std::string folder = "--report " + test_support::ShellQuoted(dir.path().string()) + " --step 4700";
    const test_support::CommandRun late = Bench(folder + " --sensor-delay 400");
    EXPECT_EQ(late.status, 1) << late.output;
    EXPECT_NE(late.output.find("датчик с задержкой 400 мкс, допуск 2.0°"), std::string::npos) << late.output;
    EXPECT_NE(late.output.find("ОШИБКА: Характеристика 2, 6000 об/мин: метка 45.0°"), std::string::npos) << late.output;
    const test_support::CommandRun wide = Bench(folder + " --sensor-delay 400 --tolerance 19,5");
    EXPECT_EQ(wide.status, 0) << wide.output;
    EXPECT_NE(wide.output.find("не дальше 19.5° от метки"), std::string::npos) << wide.output;
}

TEST(BenchReport, BadArgumentsAndUnusableFoldersExitWithTwo)
{
    const TempDir dir;
    MakeProject(dir.path());
    std::filesystem::remove(dir / "IGNITION.HEX");
    const struct {
        std::string arguments;
        const char* says;
    } cases[] = {
        {"--report", "нужна папка"},
        {"--report . --cylinders 5", "1, 2, 3, 4, 6 или 8"},
        {"--report . --step 0", "шаг"},
        {"--report . --speed 3", "неизвестный параметр"},
        {"--report . --tolerance -1", "допуск должен быть от 0 до 20°"},
        {"--report . --tolerance два", "допуск"},
        {"--report . --sensor-delay 1500", "задержка датчика должна быть от 0 до 1000 мкс"},
        {"--report . --sensor-delay", "нужно значение"},
        {"--report . --output-prefix ../BENCH", "простое имя"},
        {"--report . --sheet sheet.txt", "PDF"},
        {"--csv-c", "только с --report"},
        {"--report " + test_support::ShellQuoted((dir.path() / "IGN_0404").string()), "не найдена"},
        {"--report " + test_support::ShellQuoted(dir.path().string()), "IGNITION.HEX: файла нет"},
        {"--report " + test_support::ShellQuoted((dir.path() / "IGNITION.ASM").string()), "IGNITION.ASM — это не папка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const test_support::CommandRun run = Bench(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

TEST(BenchReport, HelpPrintsTheUsage)
{
    const test_support::CommandRun run = Bench("--help");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* option :
         {"--report", "--tolerance", "--sensor-delay", "--compare", "--sheet", "--csv-c", "--output-prefix"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

// Two projects side by side: every chosen point of both, and both drawn.
TEST(BenchReport, ComparesTwoProjectsAtTheChosenPoints)
{
    const TempDir dir;
    MakeProject(dir.path() / "IGN_0001");
    MakeProject(dir.path() / "IGN_0002", DefaultSettings(),
                {g_PresetAngleIndex[5], g_PresetAngleIndex[6], g_PresetAngleIndex[7]});
    const test_support::CommandRun run = Bench("--report " + Quoted(dir.path() / "IGN_0001") +
                                               " --step 4700 --compare " + Quoted(dir.path() / "IGN_0002"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Сравнение: IGN_0001 и IGN_0002"), std::string::npos) << run.output;
    // The columns named by the folders; 7000 rpm on the default curves: 40.0
    // chosen in the first, 20.0 in the second.
    const std::vector<std::string> lines = Lines(run.output);
    const auto head = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("метка IGN_0001") != std::string::npos && line.find("метка IGN_0002") != std::string::npos;
    });
    ASSERT_NE(head, lines.end()) << run.output;
    const auto row = std::find_if(head, lines.end(), [](const std::string& line) {
        std::istringstream words(line);
        std::string rpm, label, otherLabel;
        words >> rpm >> label >> otherLabel;
        return rpm == "7000" && label == "40.0" && otherLabel == "20.0";
    });
    EXPECT_NE(row, lines.end()) << run.output;
}

// The check sheet: A4 pages whose text holds each curve's table.
TEST(BenchReport, WritesTheCheckSheetWithEachCurvesTable)
{
    const TempDir dir;
    MakeProject(dir.path() / "IGN_0001");
    const std::filesystem::path sheet = dir.path() / "лист.pdf";
    const test_support::CommandRun run =
        Bench("--report " + Quoted(dir.path() / "IGN_0001") + " --step 4700 --sheet " + Quoted(sheet));
    ASSERT_EQ(run.status, 0) << run.output;
    const test_support::CommandRun text = test_support::RunShellCommand("pdftotext -layout " + Quoted(sheet) + " -");
    ASSERT_EQ(text.status, 0) << text.output;
    for (const char* heading : {"Характеристика по умолчанию — SELECT1 и SELECT2", "Характеристика 1 — SELECT1 замкнут",
                                "Характеристика 2 — SELECT2 замкнут"})
        EXPECT_NE(text.output.find(heading), std::string::npos) << heading << "\n" << text.output;
    // Every 500 rpm from 1000 to 6000 in each table, and the nine points.
    for (const int rpm : {1000, 1500, 2500, 5500, 6000, 7000, 8000, 10000}) {
        std::size_t at = 0;
        int found = 0;
        const std::string cell = " " + std::to_string(rpm) + " ";
        while ((at = text.output.find(cell, at)) != std::string::npos) {
            ++found;
            ++at;
        }
        EXPECT_GE(found, 3) << rpm;
    }
    EXPECT_NE(text.output.find("при выходе"), std::string::npos);
    // A line per transient case under each curve's table.
    for (const bench::TransientCase& c : bench::TransientCases({}))
        EXPECT_NE(text.output.find(c.name + ": в пределах допуска"), std::string::npos) << c.name;
}

// The report's own files are written inside the folder and never through
// what stands in their place: a link is refused (its target untouched), so is
// a named pipe (without waiting on it), and a regular file is replaced whole.
TEST(BenchReport, WritesOnlyItsOwnFilesInsideTheFolder)
{
    const TempDir dir;
    const std::filesystem::path folder = dir.path() / "IGN_0001";
    MakeProject(folder);
    const std::string arguments = "--report " + Quoted(folder) + " --step 4700";
    const std::filesystem::path outside = dir.path() / "bashrc";
    std::ofstream(outside) << "мой файл";
    std::filesystem::create_symlink(outside, folder / "BENCH.csv");
    const test_support::CommandRun linked = Bench(arguments);
    EXPECT_EQ(linked.status, 2) << linked.output;
    // The verdict is said before what could not be written, and the other
    // files are written all the same.
    const std::size_t verdict = linked.output.find("Прошивка выполняет выбранные кривые");
    EXPECT_LT(verdict, linked.output.find("«BENCH.csv»")) << linked.output;
    EXPECT_NE(linked.output.find("«BENCH.csv»"), std::string::npos) << linked.output;
    EXPECT_EQ(test_support::ReadWholeFile(outside), "мой файл");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "BENCH.csv"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "BENCH.png"));

    std::filesystem::remove(folder / "BENCH.csv");
    std::filesystem::remove(folder / "BENCH.png");
    ASSERT_EQ(::mkfifo((folder / "BENCH.png").c_str(), 0644), 0);
    const test_support::CommandRun piped = Bench(arguments);
    EXPECT_EQ(piped.status, 2) << piped.output;
    EXPECT_NE(piped.output.find("«BENCH.png»"), std::string::npos) << piped.output;

    std::filesystem::remove(folder / "BENCH.png");
    std::ofstream(folder / "BENCH.csv") << "старое";
    ASSERT_EQ(Bench(arguments).status, 0);
    EXPECT_NE(test_support::ReadWholeFile(folder / "BENCH.csv"), "старое");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace benchtest
