#pragma once
// A program run as a child process, with what it printed, its exit status and
// the most memory it held resident, as the kernel counted it.
#include <string>
#include <vector>

namespace benchtest {

struct MeasuredRun {
    int status = -1;     // the exit status, -1 when it did not exit normally
    std::string output;  // stdout and stderr together
    long peakResidentKb = 0;
};

// Runs `program` with `arguments`, standard input empty; throws
// std::runtime_error when it cannot be started.
MeasuredRun RunMeasured(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace benchtest
