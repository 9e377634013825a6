#pragma once
// One run of the bench on a project: the sweep, the targets, the verdict and
// what the functions did, with the texts that every front end shows. The
// report and the window both call RunBench; the window only adds progress,
// stopping and display.
#include <array>
#include <ctime>
#include <optional>
#include <string>

#include "bench/core/bench_project.h"
#include "bench/core/judge.h"
#include "bench/core/report.h"
#include "bench/core/sweep.h"

namespace bench {

// What a run is made with: the engine's sweep and the verdict's tolerances.
struct BenchSettings {
    SweepSettings sweep;
    Tolerances tolerances;
};

struct BenchRun {
    BenchSettings settings;
    RoleTargets targets;
    SweepResult sweep;
    Verdict verdict;
    std::array<int, 2> functionRpms{};  // the speeds the wizard named for FUNC1, FUNC2 (0: none)
};

BenchRun RunBench(const BenchProject& project, const BenchSettings& settings, SweepProgress* progress = nullptr);

// The project and the run's conditions in one line: folder, controller,
// shutter, the engine's cycle, step and the sensor's delay.
std::string RunTitle(const BenchProject& project, const BenchSettings& settings);

// The project and the run's conditions as name and value pairs, for the head
// of the CSV file and of the check sheet; `date` is when the run was made.
CsvFacts RunFacts(const BenchProject& project, const BenchSettings& settings, const std::tm& date);

// What the run found, in plain words: the verdict with every finding, what
// the functions did and how far the realised advance lies from the labels.
// A stopped run says only that it was stopped.
std::string FindingsText(const BenchRun& run);

}  // namespace bench
