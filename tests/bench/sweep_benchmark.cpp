// Measures the sweep of the firmware of a default wizard run beside gpsim,
// the field's reference simulator, on the same simulated work: the steady
// sweep on one thread and on every core, then with the transient cases on
// one, two and every core, and the whole report on two cores; gpsim on one
// of the sweep's runs, the same image and the same sensor waveform from
// power-up; how the time grows with the speeds, the passages and the
// cylinders; and the memory IgnitionBench takes for this project and for an
// image that switches its outputs without end. Each time is the best of
// three. Prints its figures; run it from a release build:
// build/rel/tests/bench/sweep_benchmark
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "bench/core/firmware_facts.h"
#include "bench/core/sweep.h"
#include "tests/bench/child_memory.h"
#include "tests/bench/project_maker.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace {

constexpr int kTries = 3;

double BestSeconds(const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < kTries; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double EngineSeconds(const std::vector<bench::PassageRecord>& passages)
{
    double seconds = 0;
    for (const bench::PassageRecord& p : passages)
        seconds += (p.passage.end - p.passage.entry) / 1e6;
    return seconds;
}

double EngineSeconds(const std::vector<bench::SpeedRow>& rows)
{
    double seconds = 0;
    for (const bench::SpeedRow& row : rows)
        seconds += EngineSeconds(row.passages);
    return seconds;
}

struct Figures {
    double seconds = 0;
    double engineSeconds = 0;
    std::uint64_t instructions = 0;
    double Rate() const { return engineSeconds / seconds; }
};

Figures Measure(const picsim::ProgramWords& image, const bench::FirmwareFacts& facts,
                const bench::SweepSettings& settings, int threads)
{
    bench::SweepResult result;
    Figures f;
    f.seconds = BestSeconds([&] { result = bench::RunSweep(image, facts, settings, nullptr, threads); });
    f.instructions = result.instructions;
    for (const bench::CurveRun& run : result.curves)
        f.engineSeconds += EngineSeconds(run.rows);
    for (const bench::FunctionRun& run : result.functions)
        f.engineSeconds += EngineSeconds(run.rows);
    for (const bench::TransientRun& transient : result.transients)
        for (const std::vector<bench::PassageRecord>& run : transient.runs)
            f.engineSeconds += EngineSeconds(run);
    return f;
}

void PrintSweep(const char* name, const bench::SweepSettings& s, int threads, const Figures& f)
{
    std::printf(
        "  %-32s %3zu speeds x %2d passages, %d thread%s: %6.3f s wall, %5.1f s engine time (%6.1fx real time), "
        "%5.1f M instructions, %6.1f M instructions/s\n",
        name, bench::SweepSpeeds(s).size(), s.settlePassages + s.recordPassages, threads, threads == 1 ? " " : "s",
        f.seconds, f.engineSeconds, f.Rate(), f.instructions / 1e6, f.instructions / 1e6 / f.seconds);
}

// The cycle at which the rig switches the sensor for an edge of the element.
std::uint64_t Cycle(double microseconds)
{
    return static_cast<std::uint64_t>(std::ceil(microseconds));
}

// The passages of one run of the sweep, as its engine turns them.
std::vector<bench::Passage> RunPassages(const bench::SweepSettings& settings)
{
    std::vector<bench::Passage> passages;
    bench::EngineModel engine(settings.engine, bench::kFirstEntryUs, settings.sensorDelayUs, bench::kPhaseWalkUs);
    for (const int rpm : bench::SweepSpeeds(settings))
        for (int i = 0; i < settings.settlePassages + settings.recordPassages; ++i)
            passages.push_back(engine.Next(rpm));
    return passages;
}

// A gpsim script for the default curve's run of the sweep: the sensor on
// RB1 as the rig drives it, SELECT and FUNC inputs open, until `untilCycle`.
std::string GpsimScript(const bench::FirmwareFacts& facts, const bench::SweepSettings& settings,
                        std::uint64_t untilCycle)
{
    constexpr int kSensorPin = 1;
    std::ostringstream script;
    script << "processor " << (facts.chip == picsim::Chip::Pic16F84 ? "p16f84" : "p16f628") << "\nload IGNITION.HEX\n";
    const int idle = bench::SensorLevel(false, facts.metalPetal), inside = bench::SensorLevel(true, facts.metalPetal);
    script << "stimulus asynchronous_stimulus\ninitial_state " << idle << "\nstart_cycle 0\n{ 1, " << idle;
    for (const bench::Passage& p : RunPassages(settings))
        script << ", " << Cycle(p.entry) << ", " << inside << ", " << Cycle(p.exit) << ", " << idle;
    script << " }\nname in" << kSensorPin << "\nend\nnode n" << kSensorPin << "\nattach n" << kSensorPin << " in"
           << kSensorPin << " portb" << kSensorPin << "\n";
    for (const int pin : {4, 5, 6, 7})
        script << "stimulus asynchronous_stimulus\ninitial_state 1\nstart_cycle 0\n{ 1, 1 }\nname in" << pin
               << "\nend\nnode n" << pin << "\nattach n" << pin << " in" << pin << " portb" << pin << "\n";
    script << "break c " << untilCycle << "\nrun\nquit\n";
    return script.str();
}

double GpsimSeconds(const std::filesystem::path& folder, const std::string& script)
{
    std::ofstream(folder / "bench.stc") << script;
    return BestSeconds([&] {
        const auto run = test_support::RunShellCommand("'" GPSIM_PROGRAM "' -i -c bench.stc </dev/null", folder);
        if (run.status != 0)
            std::printf("gpsim failed:\n%s\n", run.output.c_str());
    });
}

// The whole report as a user starts it, on the cores given (taskset's list,
// empty for every core): its best wall time of three.
double ReportSeconds(const std::filesystem::path& folder, const std::string& cores)
{
    const std::string command = (cores.empty() ? std::string() : "taskset -c " + cores + " ") + "'" IGNITION_BENCH +
                                std::string("' --report '") + folder.string() + "' >/dev/null 2>&1";
    return BestSeconds([&] { test_support::RunShellCommand(command); });
}

void PrintMemory(const char* name, const std::filesystem::path& folder, std::vector<std::string> options)
{
    options.insert(options.begin(), {"--report", folder.string()});
    const auto start = std::chrono::steady_clock::now();
    const benchtest::MeasuredRun run = benchtest::RunMeasured(IGNITION_BENCH, options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string options_text;
    for (std::size_t i = 2; i < options.size(); ++i)
        options_text += " " + options[i];
    std::printf("  %-44s %-26s exit %d, %5.2f s, peak resident %6.1f MB\n", name, options_text.c_str(), run.status,
                seconds, run.peakResidentKb / 1024.0);
}

}  // namespace

int main()
{
    const TempDir folder;
    benchtest::MakeProject(folder.path());
    const picsim::ProgramWords image = picsim::ReadIntelHexFile(folder / "IGNITION.HEX").value();
    const bench::FirmwareFacts facts =
        bench::ReadFirmwareFacts(test_support::ReadWholeFile(folder.path() / "IGNITION.ASM")).value();
    const int cores = bench::EveryCore();
    bench::SweepSettings standard;
    standard.transients.standardCases = false;
    const bench::SweepSettings withCases;

    std::printf(
        "The sweep of the default project (three curves, two functions, 600-10000 rpm, 4 cylinders), "
        "this machine has %d cores:\n",
        cores);
    const Figures one = Measure(image, facts, standard, 1);
    PrintSweep("steady, one thread", standard, 1, one);
    const Figures all = Measure(image, facts, standard, cores);
    PrintSweep("steady, every core", standard, cores, all);
    std::printf("  every core against one thread: %.2fx\n", one.seconds / all.seconds);
    std::printf("With the transient cases (%zu cases, %d runs of each ramp, on every curve):\n",
                bench::TransientCases(withCases.transients).size(), withCases.transients.runs);
    const Figures casesOne = Measure(image, facts, withCases, 1);
    PrintSweep("steady and cases, one thread", withCases, 1, casesOne);
    const Figures casesTwo = Measure(image, facts, withCases, 2);
    PrintSweep("steady and cases, two threads", withCases, 2, casesTwo);
    const Figures casesAll = Measure(image, facts, withCases, cores);
    PrintSweep("steady and cases, every core", withCases, cores, casesAll);
    std::printf("  the cases add %.2fx the steady sweep's time on one thread\n", casesOne.seconds / one.seconds);
    const double reportTwo = ReportSeconds(folder.path(), "0,1"), reportAll = ReportSeconds(folder.path(), "");
    std::printf(
        "IgnitionBench --report of the default project, the whole run with its files: %.3f s on two cores "
        "(taskset -c 0,1), %.3f s on every core\n",
        reportTwo, reportAll);

    // gpsim runs the default curve's run of the same sweep; a run that stops
    // at the first cycle gives its start-up, which the rate leaves out.
    const double runEngineSeconds = RunPassages(standard).back().end / 1e6;
    const std::uint64_t runEnd = Cycle(runEngineSeconds * 1e6);
    const double gpsimRun = GpsimSeconds(folder.path(), GpsimScript(facts, standard, runEnd));
    const double gpsimStart = GpsimSeconds(folder.path(), GpsimScript(facts, standard, 1));
    const double gpsimRate = runEngineSeconds / (gpsimRun - gpsimStart);
    std::printf(
        "gpsim (%s) on the default curve's run, the same image and sensor waveform: %.1f s engine time in %.3f s, "
        "of which %.3f s start-up: %.1fx real time without the start-up (%.1fx with it)\n",
        GPSIM_PROGRAM, runEngineSeconds, gpsimRun, gpsimStart, gpsimRate, runEngineSeconds / gpsimRun);
    std::printf(
        "  the sweep against gpsim, engine time per second: %.1fx on every core, %.1fx on one thread; "
        "with the cases %.1fx on two threads\n",
        all.Rate() / gpsimRate, one.Rate() / gpsimRate, casesTwo.Rate() / gpsimRate);

    std::printf("How the time grows (every core, against the three curves' sweep):\n");
    const bench::SweepSettings curves = standard;
    bench::FirmwareFacts noFunctions = facts;
    noFunctions.functions = {};
    const Figures base = Measure(image, noFunctions, curves, cores);
    PrintSweep("three curves", curves, cores, base);
    struct Variation {
        const char* name;
        std::function<void(bench::SweepSettings&)> change;
    };
    const Variation variations[] = {
        {"three curves, every 200 rpm", [](bench::SweepSettings& s) { s.stepRpm = 200; }},
        {"three curves, twice the passages", [](bench::SweepSettings& s) { s.recordPassages = 23; }},
        {"three curves, 8 cylinders", [](bench::SweepSettings& s) { s.engine.cylinders = 8; }},
    };
    for (const Variation& v : variations) {
        bench::SweepSettings s = standard;
        v.change(s);
        const Figures f = Measure(image, noFunctions, s, cores);
        PrintSweep(v.name, s, cores, f);
        std::printf("    %.2fx the three curves' time\n", f.seconds / base.seconds);
    }

    std::printf("IgnitionBench --report, its memory:\n");
    PrintMemory("the default project", folder.path(), {});
    const TempDir toggling;
    benchtest::MakeTogglingProject(toggling.path());
    PrintMemory("an image that switches its outputs endlessly", toggling.path(), {});
    PrintMemory("an image that switches its outputs endlessly", toggling.path(), {"--cylinders", "2", "--step", "50"});
    return 0;
}
