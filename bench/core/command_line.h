#pragma once
// The bench's command line:
//   IgnitionBench [FOLDER] [OPTIONS]            the window
//   IgnitionBench --report FOLDER [OPTIONS]     the report, no window
// OPTIONS: --cylinders N, --step RPM, --tolerance DEG, --sensor-delay US
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/core/judge.h"
#include "bench/core/sweep.h"

namespace bench {

struct CommandLine {
    enum class Mode { Window, Report, Bad } mode = Mode::Window;
    std::filesystem::path folder;  // empty: the window finds one itself
    SweepSettings settings;
    double toleranceDegrees = kDefaultToleranceDegrees;
    std::string message;  // what is wrong, for Mode::Bad
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// A decimal number as users type it, with a point or a comma; empty for
// anything else.
std::optional<double> DecimalNumber(const std::string& text);

// How to call the program, for a bad command line.
extern const char* const kUsage;

}  // namespace bench
