#pragma once
// The bench's command line:
//   IgnitionBench [FOLDER] [OPTIONS]            the window
//   IgnitionBench --report FOLDER [OPTIONS]     the report, no window
//   IgnitionBench --help                        the usage
// OPTIONS: --strokes 2|4, --cylinders N, --step RPM, --tolerance DEG,
// --transient-tolerance DEG, --jitter PCT, --ramp FROM-TO@RATE (repeatable),
// --sensor-delay US, --compare FOLDER, and for the report --sheet FILE.pdf,
// --csv-c, --output-prefix NAME.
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

// The ramps the command line and the window accept: speeds in rpm, the rate
// in rpm per second either way.
inline constexpr int kRampLowestRpm = 500, kRampHighestRpm = 12000;
inline constexpr double kRampSlowestRate = 100, kRampFastestRate = 100000;
// The most jitter, in percent of the speed.
inline constexpr double kLargestJitterPercent = 10;

// A ramp as "FROM-TO@RATE" (4000-2000@15000; the rate may carry the sign of
// its direction); empty for anything else.
std::optional<SpeedRamp> ParseRamp(const std::string& text);

// A decimal number as users type it, with a point or a comma; empty for
// anything else.
std::optional<double> DecimalNumber(const std::string& text);
// Such a number within [0, largest], "-0" taken as zero; empty for anything else.
std::optional<double> DecimalWithin(const std::string& text, double largest);

}  // namespace bench
