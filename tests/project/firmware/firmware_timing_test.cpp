// Every build the wizard allows keeps its tick. On the simulated bench each
// one turns through a tour of the engine's speeds, stands until the idle
// switch-off, warms the plugs with its FUNC inputs grounded and then meets
// fast passages that halt a controller with a protection: no tick is lost,
// none lasts more than two nominal ticks (a halt stops the ticks on purpose,
// so none follows it) and no interrupt handler runs more than 90 cycles.
//
// Standing out the real threshold of the idle switch-off, about 3 s, on all
// 364 builds would take minutes under the sanitizers. The builds stand with
// the threshold lowered from 0x60 to 4 (a tenth of a second; the code is the
// same, only the literal differs), and one build of each controller stands
// with the real one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/project/firmware/firmware_run.h"
#include "tests/support/settings_cases.h"

using namespace project;

namespace fwtest {
namespace {

// The tour, in ticks (counts are in - 1): steady, slowing by 4G + 2, by
// 4G + 2 beyond the table's end, speeding up, slowing by 64 ticks and more
// (the stop at entry 239), by 2G + 1 and by a little, sparks at the exit,
// cranking with the count stopping at 239.
const std::vector<Passage> kTour = {{56, 80}, {56, 80}, {56, 80},   {81, 120},  {121, 160},
                                    {31, 45}, {31, 45}, {100, 150}, {115, 150}, {118, 150},
                                    {18, 36}, {18, 36}, {18, 36},   {300, 60},  {300, 60}};
// Faster than every rev limit and protection.
const std::vector<Passage> kFastTour = Steady(18, 36, 8);
constexpr std::uint64_t kTourStart = 10;
constexpr std::uint64_t kLongestTick = 2 * kTickCycles, kLongestHandler = 90;
constexpr double kLongestStandstillSeconds = 4.0;

// The idle switch-off after 4 * 256 main-loop passes instead of 0x60 * 256:
// still more than three times the longest passage of the tour.
void LowerIdleSwitchOff(std::string& text)
{
    const std::string define = "#define COIL_OFF_VALUE";
    const std::size_t at = text.find(define);
    const std::size_t value = at == std::string::npos ? at : text.find("0x60", at);
    ASSERT_NE(value, std::string::npos);
    ASSERT_LT(value, text.find('\n', at));
    text.replace(value, 4, "0x04");
}

std::string Describe(const WizardSettings& s)
{
    return std::string(s.McuType == 0 ? "PIC16F84" : "PIC16F628") + (s.ModulatorType == 0 ? ", metal" : ", cut-out") +
           ", functions " + std::to_string(s.Function1) + " and " + std::to_string(s.Function2);
}

bool Has(const WizardSettings& s, FunctionCode f)
{
    return s.Function1 == f || s.Function2 == f;
}

struct TourRun {
    std::uint64_t longestHandler = 0;
    std::uint64_t longestTick = 0;
    long longestTickAt = -1;
    std::string longestTickIn;  // the part of the tour it fell in
    double idleSeconds = 0;     // from the last entry to the idle switch-off
    bool halted = false;
};

// The tour on one build. The turning part, with every input open, must
// spark as the rules of `version` say.
TourRun RunTour(const AssembledFirmware& fw, const WizardSettings& settings, FirmwareVersion version = kCurrentFirmware)
{
    UnitBench bench(fw, settings);
    std::vector<std::pair<std::uint64_t, const char*>> parts;  // the first tick of each
    auto part = [&](const char* name) { parts.emplace_back(bench.Pic().InterruptCount(), name); };
    TourRun run;

    part("turning");
    const Schedule turning = Rotate(kTourStart, kTour);
    bench.element = turning.element;
    bench.RunTicks(turning.end);
    EXPECT_EQ(bench.CoilChanges(),
              ExpectedCoil(kTourStart, kTour, BuildSparkTable(DistinctPresetCurves().curveDefault).value(), version));

    part("standing");
    const std::uint64_t lastEntry = bench.TickCycle(static_cast<long>(turning.rawIn.back()) + kFilterTicks - 1);
    bench.RunSeconds(0.03);
    EXPECT_TRUE(bench.CoilOn());  // the switch-on delay has run out
    while (bench.CoilOn() && bench.Pic().Cycles() - lastEntry < kLongestStandstillSeconds * Pic14::kCyclesPerSecond)
        bench.RunSeconds(0.005);
    EXPECT_FALSE(bench.CoilOn()) << "no idle switch-off";
    run.idleSeconds = static_cast<double>(bench.Pic().Cycles() - lastEntry) / Pic14::kCyclesPerSecond;

    part("standing, FUNC grounded");
    bench.Ground(kFunc1Pin, true);
    bench.Ground(kFunc2Pin, true);
    const std::size_t edges = bench.CoilEdges().size();
    bench.RunSeconds(0.15);
    if (Has(settings, WARMING_SPARK)) {
        EXPECT_GE(bench.CoilEdges().size(), edges + 4) << "no plug warming";
    }

    part("fast, FUNC grounded");
    const std::uint64_t now = bench.Pic().InterruptCount();
    const Schedule fast = Rotate(now + kTourStart, kFastTour);
    bench.element = fast.element;
    bench.RunTicks(fast.end - now);
    const std::uint64_t ticks = bench.Pic().InterruptCount();
    bench.RunSeconds(0.01);
    run.halted = bench.Pic().InterruptCount() == ticks;

    run.longestHandler = bench.Pic().LongestInterrupt();
    const std::vector<std::uint64_t>& starts = bench.TickStarts();
    for (std::size_t k = 1; k < starts.size(); ++k) {
        if (starts[k] - starts[k - 1] > run.longestTick) {
            run.longestTick = starts[k] - starts[k - 1];
            run.longestTickAt = static_cast<long>(k - 1);
        }
    }
    for (const auto& [first, name] : parts)
        if (run.longestTickAt >= static_cast<long>(first))
            run.longestTickIn = name;
    return run;
}

struct Figures {
    TourRun handler, tick;  // the runs with the longest handler and the longest tick
    std::string handlerIn, tickIn;
    std::vector<double> idleSeconds;  // with the real threshold
    std::uint64_t earlierTick = 0;
    ~Figures()
    {
        if (tick.longestTick == 0)
            return;
        std::printf("longest interrupt handler: %llu cycles (%s)\n",
                    static_cast<unsigned long long>(handler.longestHandler), handlerIn.c_str());
        std::printf("longest tick: %llu cycles, tick %ld, %s (%s)\n", static_cast<unsigned long long>(tick.longestTick),
                    tick.longestTickAt, tick.longestTickIn.c_str(), tickIn.c_str());
        for (const double seconds : idleSeconds)
            std::printf("idle switch-off with the real threshold: %.2f s after the last entry\n", seconds);
        if (earlierTick != 0)
            std::printf("the measured-count version's longest tick: %llu cycles\n",
                        static_cast<unsigned long long>(earlierTick));
    }
} g_figures;

void Check(const TourRun& run, const WizardSettings& settings)
{
    EXPECT_LE(run.longestTick, kLongestTick) << "tick " << run.longestTickAt << ", " << run.longestTickIn;
    EXPECT_LE(run.longestHandler, kLongestHandler);
    EXPECT_EQ(run.halted, Has(settings, PROTECT_1500) || Has(settings, PROTECT_2000));
    if (run.longestHandler > g_figures.handler.longestHandler) {
        g_figures.handler = run;
        g_figures.handlerIn = Describe(settings);
    }
    if (run.longestTick > g_figures.tick.longestTick) {
        g_figures.tick = run;
        g_figures.tickIn = Describe(settings);
    }
}

// Builds the earlier idle switch-off failed in (see below), one on each controller.
const WizardSettings kLongestLoops[] = {{0, 0, OVERRUN_3000, PROTECT_2000}, {1, 1, OVERRUN_6000, PROTECT_1500}};

TEST(FirmwareTiming, EveryAllowedChoiceKeepsItsTicksAndItsHandlerShort)
{
    const std::vector<WizardSettings> all = test_support::EverySettingsThePagesAllow();
    ASSERT_EQ(all.size(), 2u * 2 * 91);
    for (const WizardSettings& settings : all) {
        SCOPED_TRACE(Describe(settings));
        const AssembledFirmware fw =
            AssembleFirmware(settings, DistinctPresetCurves(), kCurrentFirmware, LowerIdleSwitchOff);
        ASSERT_EQ(fw.assemblerStatus, 0) << fw.assemblerOutput;
        const TourRun run = RunTour(fw, settings);
        Check(run, settings);
        EXPECT_LT(run.idleSeconds, 0.2);
    }
}

TEST(FirmwareTiming, TheRealIdleSwitchOffKeepsTheTicksOnBothControllers)
{
    for (const WizardSettings& settings : kLongestLoops) {
        SCOPED_TRACE(Describe(settings));
        const TourRun run = RunTour(AssembleFirmware(settings, DistinctPresetCurves()), settings);
        Check(run, settings);
        EXPECT_GT(run.idleSeconds, 2.0);
        g_figures.idleSeconds.push_back(run.idleSeconds);
    }
}

// The version before held interrupts off from the idle switch-off to the end
// of that main-loop pass. With a rev limit on FUNC1 and a protection on FUNC2
// the rest of the pass is about a tick long: a tick falling due as it begins
// waits so long that the timer's reload wraps, and runs on to over four
// nominal ones. In these two builds the real switch-off meets the tick just
// there (the lowered one meets it elsewhere), and the bound above catches it.
TEST(FirmwareTiming, TheEarlierIdleSwitchOffFailsTheTickBound)
{
    for (const WizardSettings& settings : kLongestLoops) {
        SCOPED_TRACE(Describe(settings));
        const TourRun run = RunTour(AssembleFirmware(settings, DistinctPresetCurves(), FirmwareVersion::kMeasuredCount),
                                    settings, FirmwareVersion::kMeasuredCount);
        EXPECT_GT(run.longestTick, kLongestTick);
        EXPECT_EQ(run.longestTickIn, std::string("standing"));
        g_figures.earlierTick = std::max(g_figures.earlierTick, run.longestTick);
    }
}

}  // namespace
}  // namespace fwtest
