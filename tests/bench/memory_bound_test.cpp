// IgnitionBench on an image that switches its outputs without end: the sweep
// stops at the first passage with a fault that the verdict names, and the
// program stays within the memory bound that the README states, whatever
// the sweep's settings.
#include <gtest/gtest.h>

#include "tests/bench/child_memory.h"
#include "tests/bench/project_maker.h"
#include "tests/support/temp_dir.h"

namespace benchtest {
namespace {

// The bound the README states; the sanitized build keeps it too.
constexpr long kBoundKb = 100 * 1024;

TEST(MemoryBound, TogglingImageStopsWithANamedFaultWithinTheBound)
{
    const TempDir dir;
    const std::string folder = (dir.path() / "IGN_0001").string();
    MakeTogglingProject(folder);
    const std::vector<std::string> sweeps[] = {{}, {"--cylinders", "2", "--step", "50"}};
    for (const std::vector<std::string>& sweep : sweeps) {
        std::vector<std::string> arguments{"--report", folder};
        arguments.insert(arguments.end(), sweep.begin(), sweep.end());
        SCOPED_TRACE(testing::PrintToString(arguments));
        const MeasuredRun run = RunMeasured(IGNITION_BENCH, arguments);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("ОШИБКА: симулятор не смог выполнить прошивку: выход переключается слишком часто: "),
                  std::string::npos)
            << run.output;
        EXPECT_GT(run.peakResidentKb, 0);
        EXPECT_LT(run.peakResidentKb, kBoundKb);
    }
}

}  // namespace
}  // namespace benchtest
