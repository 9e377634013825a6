// The realised advance worked out on the runner's thread: the latest request
// wins, a newer one stops the work on an older one, and nothing arrives
// once the runner is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
#include <vector>

#include "bench/core/image_assembly.h"
#include "bench/core/realised_runner.h"
#include "project/curves/angle_tables.h"
#include "tests/bench/project_maker.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using namespace bench;
using namespace project;

namespace {

// Records what it is handed; checks that no result arrives for a request
// older than the newest one already made.
class RecordingPort : public RealisedAdvancePort {
public:
    void Delivered(std::uint64_t request, const platform::Expected<RealisedAdvance>& result) override
    {
        const std::lock_guard lock(m_mutex);
        EXPECT_GE(request, newestMade.load());
        m_deliveries.push_back({request, result});
        m_changed.notify_all();
    }

    // Waits for a delivery of this request (a test that hangs here fails by
    // its time limit).
    platform::Expected<RealisedAdvance> AwaitResult(std::uint64_t request)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_deliveries.empty() && m_deliveries.back().first >= request; });
        return m_deliveries.back().second;
    }

    std::vector<std::uint64_t> Numbers() const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<std::uint64_t> numbers;
        for (const auto& delivery : m_deliveries)
            numbers.push_back(delivery.first);
        return numbers;
    }

    std::atomic<std::uint64_t> newestMade = 0;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<std::uint64_t, platform::Expected<RealisedAdvance>>> m_deliveries;
};

RealisedRequest DragStep(int option)
{
    const benchtest::CurveChoice choice = benchtest::DefaultCurves();
    RealisedRequest request{benchtest::DefaultSettings(), {choice.curveDefault, choice.curve1, choice.curve2}};
    request.curves[0][3] = option;
    return request;
}

// The realised advance alone, for comparing results.
std::vector<std::optional<double>> Figures(const platform::Expected<RealisedAdvance>& result)
{
    std::vector<std::optional<double>> figures;
    if (result)
        for (const RealisedSpeed& speed : result->line)
            figures.push_back(speed.advance);
    return figures;
}

// An assembler that, on its first run only, writes its process id and then
// sleeps far longer than any test; every later run is gpasm's.
std::filesystem::path SleepingOnceAssembler(const TempDir& folder)
{
    const std::filesystem::path script = folder.path() / "gpasm";
    const std::string pid = (folder.path() / "pid").string();
    std::ofstream(script) << "#!/bin/sh\nif [ ! -e '" << pid << "' ]; then echo $$ > '" << pid << ".part' && mv '"
                          << pid << ".part' '" << pid << "'; exec sleep 600; fi\nexec '"
                          << FindAssembler().value().string() << "' \"$@\"\n";
    ::chmod(script.c_str(), 0700);
    return script;
}

pid_t AwaitPid(const TempDir& folder)
{
    const std::filesystem::path pid = folder.path() / "pid";
    while (!std::filesystem::exists(pid))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return static_cast<pid_t>(std::stol(test_support::ReadWholeFile(pid.string())));
}

// Whether a process is gone: ended and collected.
bool Gone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

TEST(RealisedRunner, TheLatestOfADragWinsAndGetsItsOwnFigures)
{
    RecordingPort port;
    RealisedAdvanceCalculator direct(FindAssembler());
    const int options = static_cast<int>(g_SpeedPoints[3].labels.size());
    std::uint64_t last = 0;
    {
        RealisedAdvanceRunner runner(port, FindAssembler());
        for (int option = 0; option < options; ++option)
            port.newestMade = last = runner.Request(DragStep(option));
        const platform::Expected<RealisedAdvance> result = port.AwaitResult(last);
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(Figures(result), Figures(direct.Compute(DragStep(options - 1))));
    }
    const std::vector<std::uint64_t> numbers = port.Numbers();
    EXPECT_EQ(numbers.back(), last);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_LT(numbers.size(), static_cast<std::size_t>(options));
}

TEST(RealisedRunner, ANewerRequestStopsTheWorkOnTheOlderOne)
{
    const TempDir folder;
    RecordingPort port;
    RealisedAdvanceRunner runner(port, SleepingOnceAssembler(folder));
    port.newestMade = runner.Request(DragStep(1));
    const pid_t sleeping = AwaitPid(folder);
    // The old request's assembler is stopped, and the new one's result comes.
    port.newestMade = runner.Request(DragStep(2));
    const platform::Expected<RealisedAdvance> result = port.AwaitResult(2);
    ASSERT_TRUE(result) << result.error();
    EXPECT_TRUE(Gone(sleeping));
    EXPECT_EQ(port.Numbers(), std::vector<std::uint64_t>{2});
}

TEST(RealisedRunner, NothingArrivesAfterTheRunnerIsGone)
{
    const TempDir folder;
    RecordingPort port;
    pid_t sleeping = 0;
    {
        RealisedAdvanceRunner runner(port, SleepingOnceAssembler(folder));
        runner.Request(DragStep(1));
        sleeping = AwaitPid(folder);
    }
    // Its assembler did not outlive it, and nothing was delivered.
    EXPECT_TRUE(Gone(sleeping));
    EXPECT_TRUE(port.Numbers().empty());

    // Gone in the middle of a simulated run, too.
    {
        RealisedAdvanceRunner runner(port, FindAssembler());
        runner.Request(DragStep(1));
        port.newestMade = runner.Request(DragStep(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::size_t delivered = port.Numbers().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(port.Numbers().size(), delivered);
}

}  // namespace
