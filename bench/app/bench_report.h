#pragma once
// IgnitionBench --report: the sweep of one project folder without a window.
// Prints a table per curve, the functions' findings and the offset from the
// labels, writes BENCH.csv and BENCH.png into the folder and judges the
// firmware. Returns the exit code: 0 the firmware realises its curves, 1 it
// does not (a line per curve and speed says what went wrong), 2 the folder
// cannot be used or the files cannot be written.
#include <cstdio>

#include "bench/core/command_line.h"

namespace bench {

constexpr const char* kCsvName = "BENCH.csv";
constexpr const char* kPlotName = "BENCH.png";

int RunReport(const CommandLine& line, std::FILE* out, std::FILE* err);

}  // namespace bench
