#pragma once
// The bench's command line:
//   IgnitionBench [FOLDER] [OPTIONS]            the window
//   IgnitionBench --report FOLDER [OPTIONS]     the report, no window
//   IgnitionBench --help                        the usage
// OPTIONS: --cylinders N, --step RPM, --tolerance DEG, --sensor-delay US,
// and for the report --compare FOLDER, --sheet FILE.pdf, --csv-c,
// --output-prefix NAME.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/core/bench_run.h"
#include "bench/core/report.h"

namespace bench {

struct CommandLine {
    enum class Mode { Window, Report, Help, Bad } mode = Mode::Window;
    std::filesystem::path folder;   // empty: the window finds one itself
    std::filesystem::path compare;  // a second project to put beside the first
    std::filesystem::path sheet;    // where the report writes the check sheet (PDF)
    CsvForm csvForm = CsvForm::Russian;
    std::string outputPrefix = "BENCH";  // the report's files: PREFIX.csv, PREFIX.png
    BenchSettings settings;
    std::string message;  // what is wrong, for Mode::Bad
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// How to call the program: printed for --help and after a bad command line.
extern const char* const kUsage;

// A decimal number as users type it, with a point or a comma; empty for
// anything else.
std::optional<double> DecimalNumber(const std::string& text);

}  // namespace bench
