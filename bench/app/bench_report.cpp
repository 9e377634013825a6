#include "bench/app/bench_report.h"

#include <QBuffer>
#include <ctime>
#include <optional>

#include "bench/core/bench_run.h"
#include "bench/core/comparison.h"
#include "bench/plot/check_sheet_document.h"
#include "bench/plot/sweep_chart.h"
#include "platform/folder.h"
#include "platform/output_file.h"

namespace bench {
namespace {

constexpr int kPassed = 0, kFailed = 1, kUnusable = 2;
// zlib's fastest level: the plot, with its cases' thousands of sparks, is a
// tenth larger and written in half the time.
constexpr int kPngQuality = 80;

int Unusable(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "IgnitionBench: %s\n", message.c_str());
    return kUnusable;
}

std::string PngBytes(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", kPngQuality);
    return buffer.data().toStdString();
}

std::tm Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

int RunReport(const CommandLine& line, std::FILE* out, std::FILE* err)
{
    const platform::Expected<BenchProject> load = LoadProject(line.folder);
    if (!load)
        return Unusable(err, load.error());
    const BenchProject& project = *load;
    std::optional<BenchProject> other;
    if (!line.compare.empty()) {
        platform::Expected<BenchProject> otherLoad = LoadProject(line.compare);
        if (!otherLoad)
            return Unusable(err, "--compare: " + otherLoad.error());
        other = std::move(*otherLoad);
    }
    // The report's own files are written inside the folder it holds, never
    // through a link that the folder may carry.
    const platform::Folder folder = platform::Folder::Hold(project.folder.string());
    if (!folder.IsHeld())
        return Unusable(err, "Папка " + project.folder.string() + " не открывается для записи отчёта");

    const std::string title = RunTitle(project, line.settings);
    std::fprintf(out, "%s\n\n", title.c_str());
    const BenchRun run = RunBench(project, line.settings);
    const std::optional<BenchRun> compared =
        other ? std::optional<BenchRun>(RunBench(*other, line.settings)) : std::nullopt;
    for (const CurveRun& curve : run.sweep.curves)
        std::fprintf(out, "%s\n", CurveTableText(curve, run.targets[static_cast<int>(curve.role)]).c_str());
    for (const TransientFigures& figures : TransientFiguresOf(run.sweep))
        std::fprintf(out, "%s\n", TransientTableText(run.sweep, figures).c_str());
    if (compared)
        std::fprintf(out, "%s\n",
                     ComparisonText(run, *compared, ProjectName(project), ProjectName(*other)).c_str());
    // The verdict stands whatever becomes of the files: it is said first.
    std::fprintf(out, "%s\n", FindingsText(run).c_str());
    std::fflush(out);

    const std::tm date = Now();
    const std::string csvName = line.outputPrefix + ".csv", plotName = line.outputPrefix + ".png";
    bool allWritten = true;
    auto said = [&](const platform::Expected<void>& written, const std::string& what) {
        if (written)
            std::fprintf(out, "Записан %s.\n", what.c_str());
        else {
            Unusable(err, written.error());
            allWritten = false;
        }
    };
    const CsvFacts facts = RunFacts(project, line.settings, date);
    said(platform::ReplaceFileIn(folder, csvName,
                                 compared ? RunCsv(run, line.csvForm, facts, *compared, ProjectName(project),
                                                   ProjectName(*other))
                                          : RunCsv(run, line.csvForm, facts)),
         (project.folder / csvName).string());
    const QImage plot = RenderBenchPlot(run, QString::fromStdString(title), compared ? &*compared : nullptr);
    said(platform::ReplaceFileIn(folder, plotName, PngBytes(plot)), (project.folder / plotName).string());
    if (!line.sheet.empty())
        said(WriteCheckSheetPdf(line.sheet, project, run, date), "лист проверки " + line.sheet.string());
    if (!allWritten)
        return kUnusable;
    return run.verdict.passed ? kPassed : kFailed;
}

}  // namespace bench
