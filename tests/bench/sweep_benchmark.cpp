// Measures the sweep on the firmware of a default wizard run: wall time on one
// core, simulated instructions per second, and how the time grows with the
// number of speeds and of passages per speed. Prints its figures; run it from
// a release build: build/release/tests/bench/sweep_benchmark
#include <chrono>
#include <cstdio>

#include "bench/core/firmware_facts.h"
#include "bench/core/sweep.h"
#include "tests/bench/project_maker.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace {

struct Figures {
    double seconds = 0;
    double simulatedSeconds = 0;
    std::uint64_t instructions = 0;
};

Figures Measure(const picsim::ProgramWords& image, const bench::FirmwareFacts& facts,
                const bench::SweepSettings& settings)
{
    const auto start = std::chrono::steady_clock::now();
    const bench::SweepResult result = bench::RunSweep(image, facts, settings);
    Figures f;
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.instructions = result.instructions;
    auto add = [&f](const std::vector<bench::SpeedRow>& rows) {
        for (const bench::SpeedRow& row : rows)
            for (const bench::PassageRecord& p : row.passages)
                f.simulatedSeconds += (p.passage.end - p.passage.entry) / 1e6;
    };
    for (const bench::CurveRun& run : result.curves)
        add(run.rows);
    for (const bench::FunctionRun& run : result.functions)
        add(run.rows);
    return f;
}

void Print(const char* name, const bench::SweepSettings& s, const Figures& f, double reference)
{
    std::printf(
        "%-34s %3zu speeds x %2d passages: %6.3f s wall, %6.1f s engine time (%5.1fx real time), "
        "%6.1f M instructions, %5.1f M instructions/s, %.2fx the first row's time\n",
        name, bench::SweepSpeeds(s).size(), s.settlePassages + s.recordPassages, f.seconds, f.simulatedSeconds,
        f.simulatedSeconds / f.seconds, f.instructions / 1e6, f.instructions / 1e6 / f.seconds, f.seconds / reference);
}

}  // namespace

int main()
{
    const TempDir folder;
    benchtest::MakeProject(folder.path());
    const picsim::ProgramWords image = picsim::ReadIntelHexFile(folder / "IGNITION.HEX").value();
    bench::FirmwareFacts facts =
        bench::ReadFirmwareFacts(test_support::ReadWholeFile(folder.path() / "IGNITION.ASM")).value();
    const bench::FirmwareFacts withFunctions = facts;
    facts.functions = {};

    const bench::SweepSettings standard;
    const Figures base = Measure(image, facts, standard);
    Print("three curves, 600-10000 rpm", standard, base, base.seconds);

    bench::SweepSettings halfSpeeds = standard;
    halfSpeeds.stepRpm = 200;
    Print("three curves, every 200 rpm", halfSpeeds, Measure(image, facts, halfSpeeds), base.seconds);

    bench::SweepSettings twicePassages = standard;
    twicePassages.recordPassages = 23;
    Print("three curves, twice the passages", twicePassages, Measure(image, facts, twicePassages), base.seconds);

    bench::SweepSettings eightCylinders = standard;
    eightCylinders.cylinders = 8;
    Print("three curves, 8 cylinders", eightCylinders, Measure(image, facts, eightCylinders), base.seconds);

    Print("with the two functions' runs", standard, Measure(image, withFunctions, standard), base.seconds);
    return 0;
}
