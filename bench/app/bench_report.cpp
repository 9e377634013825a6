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
        std::fprintf(
            out, "%s\n",
            ComparisonText(run, *compared, project.folder.filename().string(), other->folder.filename().string())
                .c_str());

    const std::tm date = Now();
    const std::string csvName = line.outputPrefix + ".csv", plotName = line.outputPrefix + ".png";
    const platform::Expected<void> csv = platform::ReplaceFileIn(
        folder, csvName, SweepCsv(run.sweep, run.targets, line.csvForm, RunFacts(project, line.settings, date)));
    if (!csv)
        return Unusable(err, csv.error());
    const QImage plot = RenderBenchPlot(run, QString::fromStdString(title), compared ? &*compared : nullptr);
    const platform::Expected<void> png = platform::ReplaceFileIn(folder, plotName, PngBytes(plot));
    if (!png)
        return Unusable(err, png.error());
    std::fprintf(out, "Записаны %s и %s.\n", (project.folder / csvName).string().c_str(),
                 (project.folder / plotName).string().c_str());
    if (!line.sheet.empty()) {
        const platform::Expected<void> sheet = WriteCheckSheetPdf(line.sheet, project, run, date);
        if (!sheet)
            return Unusable(err, sheet.error());
        std::fprintf(out, "Записан лист проверки %s.\n", line.sheet.string().c_str());
    }
    std::fprintf(out, "\n%s", FindingsText(run).c_str());
    return run.verdict.passed ? kPassed : kFailed;
}

}  // namespace bench
