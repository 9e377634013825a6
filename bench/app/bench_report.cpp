#include "bench/app/bench_report.h"

#include "bench/core/bench_project.h"
#include "bench/core/judge.h"
#include "bench/core/report.h"
#include "bench/plot/sweep_chart.h"
#include "platform/output_file.h"

using namespace project;

namespace bench {
namespace {

constexpr int kPassed = 0, kFailed = 1, kUnusable = 2;

int Unusable(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "IgnitionBench: %s\n", message.c_str());
    return kUnusable;
}

}  // namespace

int RunReport(const CommandLine& line, std::FILE* out, std::FILE* err)
{
    const platform::Expected<BenchProject> load = LoadProject(line.folder);
    if (!load)
        return Unusable(err, load.error());
    const BenchProject& project = *load;
    const RoleTargets targets = ProjectTargets(project);

    std::fprintf(out, "%s: %s, цилиндров: %i, шаг %i об/мин, задержка датчика %.0f мкс\n\n",
                 project.folder.string().c_str(), BuildDescription(project).c_str(), line.settings.cylinders,
                 line.settings.stepRpm, line.settings.sensorDelayUs);
    const SweepResult sweep = RunSweep(project.image, project.facts, line.settings);
    for (const CurveRun& run : sweep.curves)
        std::fprintf(out, "%s\n", CurveTableText(run, targets[static_cast<int>(run.role)]).c_str());
    std::fprintf(out, "%s", FunctionsText(sweep, ChosenFunctionRpms(project)).c_str());
    std::fprintf(out, "%s\n", OffsetText(OffsetFromLabels(sweep, targets)).c_str());

    const Verdict verdict = Judge(project.image, project.angleIndex, sweep, line.toleranceDegrees);
    const std::filesystem::path csvPath = project.folder / kCsvName, plotPath = project.folder / kPlotName;
    platform::OutputFile csv;
    if (!csv.Open(csvPath.string()) || !csv.Write(SweepCsv(sweep, targets)) || !csv.Close())
        return Unusable(err, std::string(kCsvName) + ": не удалось записать файл в папку " + project.folder.string());
    const QString title = QString::fromStdString(project.folder.filename().string());
    if (!RenderSweepChart(sweep, targets, title, verdict.misses).save(QString::fromStdString(plotPath.string()), "PNG"))
        return Unusable(err, std::string(kPlotName) + ": не удалось записать файл в папку " + project.folder.string());
    std::fprintf(out, "Записаны %s и %s.\n", csvPath.string().c_str(), plotPath.string().c_str());

    std::fprintf(out, "%s", VerdictText(verdict, line.toleranceDegrees, line.settings.sensorDelayUs).c_str());
    return verdict.passed ? kPassed : kFailed;
}

}  // namespace bench
