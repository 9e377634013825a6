#pragma once
// The bench's command line:
//   IgnitionBench [FOLDER]                                      the window
//   IgnitionBench --report FOLDER [--cylinders N] [--step RPM]  the report, no window
#include <filesystem>
#include <string>
#include <vector>

#include "bench/core/sweep.h"

namespace bench {

struct CommandLine {
    enum class Mode { Window, Report, Bad } mode = Mode::Window;
    std::filesystem::path folder;  // empty: the window finds one itself
    SweepSettings settings;
    std::string message;  // what is wrong, for Mode::Bad
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// How to call the program, for a bad command line.
extern const char* const kUsage;

}  // namespace bench
