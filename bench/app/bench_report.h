#pragma once
// IgnitionBench --report: the bench run of one project folder without a
// window. Prints the run's title, a table per curve, one per transient case
// and curve, the verdict with every finding, the functions and the offset
// from the labels (and, with a second project, the comparison at the chosen
// points), writes PREFIX.csv and PREFIX.png into the folder and, when asked,
// the check sheet. Returns the
// exit code: 0 the firmware realises its curves, 1 it does not, 2 the command
// line or a folder cannot be used or a file cannot be written.
#include <cstdio>

#include "bench/core/command_line.h"

namespace bench {

constexpr const char* kCsvName = "BENCH.csv";
constexpr const char* kPlotName = "BENCH.png";

int RunReport(const CommandLine& line, std::FILE* out, std::FILE* err);

}  // namespace bench
