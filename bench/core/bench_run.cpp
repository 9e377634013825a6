#include "bench/core/bench_run.h"

#include "platform/format.h"

namespace bench {

BenchRun RunBench(const BenchProject& project, const BenchSettings& settings, SweepProgress* progress)
{
    BenchRun run;
    run.settings = settings;
    run.targets = ProjectTargets(project);
    run.sweep = RunSweep(project.image, project.facts, settings.sweep, progress);
    run.verdict = Judge(project.image, project.angleIndex, run.sweep, settings.tolerances, project.version);
    run.functionRpms = ChosenFunctionRpms(project);
    return run;
}

std::string RunTitle(const BenchProject& project, const BenchSettings& settings)
{
    return platform::Format("%s: %s, %s, шаг %i об/мин, задержка датчика %.0f мкс",
                            ProjectName(project).c_str(), BuildDescription(project).c_str(),
                            EngineText(settings.sweep.engine).c_str(), settings.sweep.stepRpm,
                            settings.sweep.sensorDelayUs);
}

CsvFacts RunFacts(const BenchProject& project, const BenchSettings& settings, const std::tm& date)
{
    char when[32];
    std::strftime(when, sizeof when, "%d.%m.%Y %H:%M", &date);
    return {
        {"Папка проекта", project.folder.string()},
        {"Процессор", ChipName(project)},
        {"Шторка", ShutterName(project)},
        {"Тактов", std::to_string(settings.sweep.engine.strokes)},
        {"Цилиндров", std::to_string(settings.sweep.engine.cylinders)},
        {"Задержка датчика, мкс", platform::Format("%.0f", settings.sweep.sensorDelayUs)},
        {"Дата", when},
    };
}

std::string FindingsText(const BenchRun& run)
{
    if (run.sweep.cancelled)
        return "Развёртка остановлена: прошивка не оценена, запустите развёртку снова.\n";
    return VerdictText(run.verdict, run.settings.tolerances, run.settings.sweep.sensorDelayUs) +
           FunctionsText(run.sweep, run.functionRpms) + OffsetText(OffsetFromLabels(run.sweep, run.targets));
}

}  // namespace bench
