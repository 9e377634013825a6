// Measures how soon the realised advance on the curve page follows a drag
// over every option of one speed point (3000 rpm on the default curve), each
// option its own request as a user dragging makes them: first one request at
// a time, each waiting for its figures, then requests coming every few
// milliseconds while earlier ones are still worked out. Beside them, in the
// same run, two yardsticks: one fresh assembly of the firmware, and the
// bench's whole steady sweep (three curves and the functions' runs). The goal
// is every update within 0.2 s on two cores; run it from a release build so:
//   taskset -c 0,1 build/rel/tests/bench/realised_benchmark
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/core/image_assembly.h"
#include "bench/core/realised_runner.h"
#include "bench/core/sweep.h"
#include "project/curves/angle_tables.h"
#include "tests/bench/project_maker.h"
#include "tests/support/temp_dir.h"

using namespace bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTries = 3;
constexpr int kPoint = 2;  // 3000 rpm
constexpr double kGoalSeconds = 0.2;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double BestSeconds(const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < kTries; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

// When each request's figures arrived.
class TimingPort : public RealisedAdvancePort {
public:
    void Delivered(std::uint64_t request, const platform::Expected<RealisedAdvance>& result) override
    {
        const std::lock_guard lock(m_mutex);
        if (!result)
            std::fprintf(stderr, "request %llu: %s\n", static_cast<unsigned long long>(request),
                         result.error().c_str());
        m_arrived[request] = Clock::now();
        m_changed.notify_all();
    }
    Clock::time_point Await(std::uint64_t request)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_arrived.count(request) > 0; });
        return m_arrived[request];
    }
    std::map<std::uint64_t, Clock::time_point> Arrived()
    {
        const std::lock_guard lock(m_mutex);
        return m_arrived;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::uint64_t, Clock::time_point> m_arrived;
};

RealisedRequest Step(int option)
{
    const benchtest::CurveChoice choice = benchtest::DefaultCurves();
    RealisedRequest request{benchtest::DefaultSettings(), {choice.curveDefault, choice.curve1, choice.curve2}};
    request.curves[0][kPoint] = option;
    return request;
}

struct Spread {
    double low = 0, median = 0, high = 0;
};

Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

void PrintSpread(const char* what, const Spread& s, double yardstick)
{
    std::printf("  %-46s %7.1f %7.1f %7.1f ms   median %5.2f× the yardstick\n", what, s.low * 1e3, s.median * 1e3,
                s.high * 1e3, s.median / yardstick);
}

}  // namespace

int main()
{
    const std::optional<std::filesystem::path> gpasm = FindAssembler();
    if (!gpasm) {
        std::printf("gpasm is not on PATH; install gputils\n");
        return 1;
    }
    const int options = static_cast<int>(project::g_SpeedPoints[kPoint].labels.size());
    std::printf("Realised advance on the curve page: a drag over the %i options of %i rpm, on %i cores\n\n", options,
                project::g_SpeedPoints[kPoint].rpm, EveryCore());

    // Yardsticks.
    const std::string source = CurvelessSource(benchtest::DefaultSettings()).value();
    const double assembly = BestSeconds([&] { (void)AssembleImage(*gpasm, source, 0).value(); });
    const TempDir folder;
    benchtest::MakeProject(folder.path());
    const BenchProject project = benchtest::LoadMadeProject(folder.path());
    SweepSettings steady;
    steady.transients.standardCases = false;
    const double sweep = BestSeconds([&] { (void)RunSweep(project.image, project.facts, steady); });
    std::printf(
        "Yardsticks (best of %i):\n  one fresh assembly with gpasm %26.1f ms\n"
        "  the bench's whole steady sweep on %i cores %14.1f ms\n\n",
        kTries, assembly * 1e3, EveryCore(), sweep * 1e3);

    // One request at a time, each waiting for its figures; the first one
    // assembles, the others write their table into the kept image.
    std::vector<double> latencies;
    double cold = 0;
    {
        TimingPort port;
        RealisedAdvanceRunner runner(port, gpasm);
        for (int option = 0; option < options; ++option) {
            const auto start = Clock::now();
            const std::uint64_t number = runner.Request(Step(option));
            const double latency = Seconds(port.Await(number) - start);
            if (option == 0)
                cold = latency;
            else
                latencies.push_back(latency);
        }
    }
    std::printf("From a request to its figures:                      low  median    high\n");
    std::printf("  %-46s %7.1f ms (assembles)\n", "first request", cold * 1e3);
    const Spread oneByOne = SpreadOf(latencies);
    PrintSpread("each further option, one at a time", oneByOne, assembly);
    std::printf("  %-46s %31.2f× the steady sweep\n", "", oneByOne.median / sweep);

    // Requests coming faster than the figures: every delivered one counts,
    // and the drag's last, which the page shows when the drag stops.
    double worst = std::max(cold, oneByOne.high);
    for (const int gapMs : {30, 10}) {
        TimingPort port;
        RealisedAdvanceRunner runner(port, gpasm);
        port.Await(runner.Request(Step(0)));  // the image is kept, as after the page's first show
        std::map<std::uint64_t, Clock::time_point> made;
        std::uint64_t last = 0;
        for (int option = 1; option < options; ++option) {
            made[last = runner.Request(Step(option))] = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        }
        port.Await(last);
        std::vector<double> delivered;
        for (const auto& [number, when] : port.Arrived())
            if (made.count(number))
                delivered.push_back(Seconds(when - made[number]));
        const Spread s = SpreadOf(delivered);
        char what[80];
        std::snprintf(what, sizeof what, "a request every %i ms (%zu of %i delivered)", gapMs, delivered.size(),
                      options - 1);
        PrintSpread(what, s, assembly);
        std::printf("  %-46s %7.1f ms\n", "  the drag's last option", delivered.back() * 1e3);
        worst = std::max(worst, s.high);
    }
    std::printf("\nSlowest update %.1f ms: %s the goal of %.0f ms (%.2f of it)\n", worst * 1e3,
                worst <= kGoalSeconds ? "within" : "OVER", kGoalSeconds * 1e3, worst / kGoalSeconds);
    return 0;
}
