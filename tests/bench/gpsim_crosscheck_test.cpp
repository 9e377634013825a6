// The same generated firmware and the same Hall-sensor waveform run in gpsim,
// gputils' companion simulator, scripted through its command line, and in the
// bench's simulator; their coil and LED edges must agree exactly.
//
// The two clocks tick at different rates. The firmware's reload adds to the
// timer what it counted since its overflow, so a tick is the reload's 57
// counts, the write's own cycle and the cycles the write holds the
// increment: two as the data sheets are read, 60 cycles in all, which the
// bench's simulator keeps; gpsim holds the timer for one cycle, so its ticks
// are 59 cycles. How soon the interrupt reaches its vector (three cycles
// after the flag by the data sheets, two in gpsim) no longer counts. The
// comparison is therefore made in ticks: the waveform is given tick by tick,
// each simulator gets its edges halfway between two ticks of its own clock,
// and the edges it produces are compared by the tick they fall in.
//
// Besides a tour of steady speeds, the bench's fast decelerations run in both:
// there the firmware fires by the passage it predicts, and the edges must
// also be the ones that rule gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "bench/core/engine_model.h"
#include "simulator/pic14_sim.h"
#include "tests/bench/project_maker.h"
#include "tests/project/firmware/firmware_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace benchtest {
namespace {

using picsim::Chip;
using picsim::Port;

constexpr int kSensorPin = 1, kSelect2Pin = 7;
constexpr int kInputPins[] = {1, 4, 5, 6, 7};  // sensor, FUNC1, FUNC2, SELECT1, SELECT2
constexpr std::uint64_t kCyclesPerTickBound = 75;
constexpr int kOursTick = 60, kGpsimTick = 59;

// An input level that the firmware must see from a given tick on (tick >= 1).
struct TickEvent {
    long tick;
    int pin;
    bool level;
};

struct Waveform {
    std::map<int, bool> initial;  // every input pin's level at power-up
    std::vector<TickEvent> events;
    long ticks = 0;  // how far the comparison goes
};

// A simulator's clock: one reference cycle per tick.
using Clock = std::vector<std::uint64_t>;

// An output edge: the tick it falls in, port (0 = A, 1 = B), bit, new level.
using Edge = std::tuple<long, int, int, bool>;

struct SimRun {
    Clock clock;
    std::vector<Edge> edges;
};

using Inputs = std::map<int, std::vector<std::pair<std::uint64_t, bool>>>;

// The events on a simulator's clock, each halfway between the tick before and
// the tick that must see it; none while there is no clock yet.
Inputs Place(const Waveform& w, const Clock& clock)
{
    Inputs placed;
    for (const TickEvent& e : w.events)
        if (e.tick < static_cast<long>(clock.size()))
            placed[e.pin].emplace_back((clock[e.tick - 1] + clock[e.tick]) / 2, e.level);
    return placed;
}

long TickOf(const Clock& clock, std::uint64_t cycle)
{
    return static_cast<long>(std::upper_bound(clock.begin(), clock.end(), cycle) - clock.begin()) - 1;
}

// Whether every event landed between the two ticks it was meant for.
bool Landed(const Waveform& w, const Clock& placedOn, const Clock& ran)
{
    const Inputs placed = Place(w, placedOn);
    std::map<int, std::size_t> next;
    for (const TickEvent& e : w.events) {
        const auto& changes = placed.count(e.pin) ? placed.at(e.pin) : std::vector<std::pair<std::uint64_t, bool>>{};
        const std::size_t i = next[e.pin]++;
        if (i >= changes.size() || TickOf(ran, changes[i].first) != e.tick - 1)
            return false;
    }
    return true;
}

std::uint64_t Length(const Waveform& w)
{
    return static_cast<std::uint64_t>(w.ticks) * kCyclesPerTickBound + 2000;
}

// The bench's simulator; a tick is referenced by the cycle its interrupt is taken.
SimRun RunOurs(const picsim::ProgramWords& image, Chip chip, const Waveform& w, const Clock& clock,
               picsim::TimerTiming timing = picsim::kDataSheetTiming)
{
    picsim::Pic14 pic(image, chip, 0, timing);
    SimRun run;
    pic.onInterrupt = [&](std::uint64_t) { run.clock.push_back(pic.Cycles()); };
    std::vector<std::tuple<std::uint64_t, int, bool>> inputs;
    for (const auto& [pin, changes] : Place(w, clock))
        for (const auto& [cycle, level] : changes)
            inputs.emplace_back(cycle, pin, level);
    std::sort(inputs.begin(), inputs.end());
    for (const auto& [pin, level] : w.initial)
        pic.SetInput(Port::B, pin, level);
    for (const auto& [cycle, pin, level] : inputs) {
        pic.RunUntil(cycle);
        pic.SetInput(Port::B, pin, level);
    }
    pic.RunUntil(Length(w));
    for (const picsim::PinChange& c : pic.PinChanges())
        run.edges.emplace_back(TickOf(run.clock, c.cycle), static_cast<int>(c.port), c.bit, c.level);
    return run;
}

// gpsim, scripted: the inputs as asynchronous stimuli on port B, a log of
// every write to the ports and to TMR0. A tick is referenced by the write
// that reloads TMR0 in the handler (the first write, at start-up, is not one).
SimRun RunGpsim(const std::filesystem::path& folder, Chip chip, const Waveform& w, const Clock& clock)
{
    const Inputs placed = Place(w, clock);
    std::ostringstream script;
    script << "processor " << (chip == Chip::Pic16F84 ? "p16f84" : "p16f628") << "\nload IGNITION.HEX\n";
    for (const auto& [pin, level] : w.initial) {
        script << "stimulus asynchronous_stimulus\ninitial_state " << level << "\nstart_cycle 0\n{ 1, " << level;
        if (placed.count(pin))
            for (const auto& [cycle, to] : placed.at(pin))
                script << ", " << cycle << ", " << to;
        script << " }\nname in" << pin << "\nend\nnode n" << pin << "\nattach n" << pin << " in" << pin << " portb"
               << pin << "\n";
    }
    script << "log on run.log\nlog w porta\nlog w portb\nlog w tmr0\nbreak c " << Length(w) << "\nrun\nquit\n";
    std::ofstream(folder / "run.stc") << script.str();
    const auto gpsim = test_support::RunShellCommand("'" GPSIM_PROGRAM "' -i -c run.stc </dev/null", folder);
    EXPECT_EQ(gpsim.status, 0) << gpsim.output;

    // An instruction's line starts with its cycle, "0x0000000000000A3C p16f84 ...";
    // the lines after it name its writes, "  Wrote: 0x0055 to portb(0x0006) was ..."
    // (a write to W names no register).
    std::istringstream log(test_support::ReadWholeFile(folder / "run.log"));
    std::vector<std::tuple<std::uint64_t, int, std::uint8_t>> writes;  // cycle, register, value
    std::uint64_t cycle = 0;
    const std::string wrote = "  Wrote: 0x";
    for (std::string line; std::getline(log, line);) {
        const std::size_t reg = line.find("(0x");
        if (line.starts_with("0x"))
            cycle = std::stoull(line.substr(2), nullptr, 16);
        else if (line.starts_with(wrote) && reg != std::string::npos)
            writes.emplace_back(cycle, std::stoi(line.substr(reg + 3), nullptr, 16),
                                static_cast<std::uint8_t>(std::stoi(line.substr(wrote.size()), nullptr, 16)));
    }
    SimRun run;
    bool startupReload = true;
    for (const auto& [at, reg, value] : writes)
        if (reg == picsim::reg::TMR0 && !std::exchange(startupReload, false))
            run.clock.push_back(at);
    std::array<int, 2> latch{-1, -1};
    for (const auto& [at, reg, value] : writes) {
        if (reg != picsim::reg::PORTA && reg != picsim::reg::PORTB)
            continue;
        const int port = reg == picsim::reg::PORTA ? 0 : 1;
        for (int bit = 0; bit < 8; ++bit)
            if (latch[port] >= 0 && ((latch[port] ^ value) >> bit & 1))
                run.edges.emplace_back(TickOf(run.clock, at), port, bit, (value >> bit & 1) != 0);
        latch[port] = value;
    }
    return run;
}

// Runs a simulator until each event lands in the tick meant for it: every
// run places the events on the clock of the run before, and the clock only
// changes after an event that landed wrong, so this settles.
template <class Simulate>
SimRun Settle(const Waveform& w, Simulate simulate)
{
    Clock clock;
    for (int attempt = 0; attempt < 20; ++attempt) {
        SimRun run = simulate(clock);
        if (!clock.empty() && Landed(w, clock, run.clock))
            return run;
        clock = run.clock;
    }
    ADD_FAILURE() << "the events never landed in their ticks";
    return {};
}

// The coil and LED edges of the compared ticks; start-up settings excluded.
std::vector<Edge> UnitEdges(const SimRun& run, long ticks)
{
    std::vector<Edge> out;
    for (const Edge& e : run.edges) {
        const auto [tick, port, bit, level] = e;
        const bool unitPin = (port == 0 && bit == 2) || (port == 1 && (bit == 2 || bit == 3));
        if (unitPin && tick >= 0 && tick < ticks)
            out.push_back(e);
    }
    return out;
}

// Every input open and the element outside at power-up.
Waveform Idle(bool metal)
{
    Waveform w;
    for (const int pin : kInputPins)
        w.initial[pin] = true;
    w.initial[kSensorPin] = bench::SensorLevel(false, metal);
    return w;
}

// The element's edges of passages from tick `t` on; returns the tick after them.
long AddPassages(Waveform& w, long t, const std::vector<fwtest::Passage>& passages, bool metal)
{
    for (const fwtest::Passage& p : passages) {
        w.events.push_back({t, kSensorPin, bench::SensorLevel(true, metal)});
        w.events.push_back({t + p.in, kSensorPin, bench::SensorLevel(false, metal)});
        t += p.in + p.out;
    }
    return t;
}

void SortEvents(Waveform& w)
{
    std::stable_sort(w.events.begin(), w.events.end(),
                     [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
}

// Three speeds, then a long stop in which SELECT2 is grounded, then the
// middle speed again on the other table.
Waveform Tour(bool metal)
{
    Waveform w = Idle(metal);
    long t = 20;
    t = AddPassages(w, t, fwtest::Steady(150, 300, 5), metal);
    t = AddPassages(w, t, fwtest::Steady(50, 100, 6), metal);
    t = AddPassages(w, t, fwtest::Steady(18, 36, 8), metal);
    w.events.push_back({t + 10, kSelect2Pin, false});
    t += 1500;
    t = AddPassages(w, t, fwtest::Steady(50, 100, 6), metal);
    SortEvents(w);
    w.ticks = t + 100;
    return w;
}

// The regular tick length: the most common distance between two ticks.
std::uint64_t TickLength(const Clock& clock)
{
    std::map<std::uint64_t, int> counts;
    for (std::size_t i = 1; i < clock.size(); ++i)
        ++counts[clock[i] - clock[i - 1]];
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

struct Config {
    int mcu, modulator;
};

std::string ConfigName(const Config& c)
{
    return std::string(c.mcu == 0 ? "F84" : "F628") + (c.modulator == 0 ? "_metal" : "_space");
}

// The project of a controller and shutter without functions, on the default curves.
struct Unit {
    TempDir folder;
    Chip chip;
    picsim::ProgramWords image;
    bool metal;

    explicit Unit(const Config& config)
        : chip(config.mcu == 0 ? Chip::Pic16F84 : Chip::Pic16F628), metal(config.modulator == 0)
    {
        MakeProject(folder.path(), {config.mcu, config.modulator, NONE, NONE});
        image = picsim::ReadIntelHexFile(folder / "IGNITION.HEX").value();
    }
    SimRun Ours(const Waveform& w, picsim::TimerTiming timing = picsim::kDataSheetTiming) const
    {
        return Settle(w, [&](const Clock& clock) { return RunOurs(image, chip, w, clock, timing); });
    }
    SimRun Gpsim(const Waveform& w) const
    {
        return Settle(w, [&](const Clock& clock) { return RunGpsim(folder.path(), chip, w, clock); });
    }
};

class GpsimCrossCheck : public ::testing::TestWithParam<Config> {};

TEST_P(GpsimCrossCheck, SameEdgesInTheSameTicks)
{
    if (std::string(GPSIM_PROGRAM).empty())
        GTEST_SKIP() << "gpsim is not installed (apt-get install gpsim)";
    const Unit unit(GetParam());
    const Waveform w = Tour(unit.metal);

    const SimRun ours = unit.Ours(w);
    const SimRun theirs = unit.Gpsim(w);

    EXPECT_EQ(TickLength(ours.clock), kOursTick);
    EXPECT_EQ(TickLength(theirs.clock), kGpsimTick);
    const std::vector<Edge> edges = UnitEdges(ours, w.ticks);
    EXPECT_GT(edges.size(), 4u * 25);  // coil on, spark, coil_N twice, LED twice per passage
    EXPECT_EQ(edges, UnitEdges(theirs, w.ticks));

    // Given gpsim's timer timing, the bench's simulator ticks at gpsim's
    // rate (within a cycle in a hundred: where an interrupt meets a two-cycle
    // instruction gpsim still takes 59 cycles) and gives the same edges, so
    // its figures for the shortest tick stand for gpsim's.
    const SimRun oursGpsimTimed = unit.Ours(w, picsim::kGpsimTiming);
    auto meanTick = [&](const Clock& clock) {
        const long ticks = w.ticks;
        return static_cast<double>(clock[ticks] - clock[0]) / static_cast<double>(ticks);
    };
    ASSERT_GT(oursGpsimTimed.clock.size(), static_cast<std::size_t>(w.ticks));
    ASSERT_GT(theirs.clock.size(), static_cast<std::size_t>(w.ticks));
    EXPECT_NEAR(meanTick(oursGpsimTimed.clock), meanTick(theirs.clock), 0.6);
    EXPECT_EQ(UnitEdges(oursGpsimTimed, w.ticks), edges);
}

INSTANTIATE_TEST_SUITE_P(Bench, GpsimCrossCheck,
                         ::testing::Values(Config{0, 0}, Config{0, 1}, Config{1, 0}, Config{1, 1}),
                         [](const auto& info) { return ConfigName(info.param); });

// A ramp of the bench's engine. Its start is counted from the first entry,
// a few passages at the first speed after it.
struct RampCase {
    const char* name;
    Config config;
    bench::EngineLayout layout;
    bench::SpeedRamp ramp;
};

constexpr double kFirstEntryUs = 20 * fwtest::kTickCycles + 30;
constexpr int kSteadyBefore = 3, kSteadyAfter = 2;

// The firmware's tick that first sees an edge at a moment (a tick is 60 us,
// the first one at 0).
long FirstTickAfter(double us)
{
    return static_cast<long>(std::floor(us / fwtest::kTickCycles)) + 1;
}

// The ramp's passages in ticks, with a few at its end speed after it.
std::vector<fwtest::Passage> RampPassages(const RampCase& c)
{
    bench::SpeedRamp ramp = c.ramp;
    ramp.start = kFirstEntryUs + kSteadyBefore * c.layout.PassageDegrees() / bench::DegreesPerMicrosecond(ramp.fromRpm);
    bench::RampEngine engine(c.layout, ramp, kFirstEntryUs);
    std::vector<fwtest::Passage> out;
    bench::Passage p = engine.Next();
    for (int after = 0; after < kSteadyAfter;) {
        const bench::Passage next = engine.Next();
        out.push_back({static_cast<int>(FirstTickAfter(p.exit) - FirstTickAfter(p.entry)),
                       static_cast<int>(FirstTickAfter(next.entry) - FirstTickAfter(p.exit))});
        after += p.entry >= ramp.End() ? 1 : 0;
        p = next;
    }
    return out;
}

class GpsimTransients : public ::testing::TestWithParam<RampCase> {};

// While the shaft slows down fast, both simulators give the same edges, those
// of the predicting rule tick by tick, and enough sparks fall later than by
// the measured count alone to show that the prediction is what they follow.
TEST_P(GpsimTransients, SameEdgesAndThePredictedSparks)
{
    if (std::string(GPSIM_PROGRAM).empty())
        GTEST_SKIP() << "gpsim is not installed (apt-get install gpsim)";
    const RampCase& c = GetParam();
    const Unit unit(c.config);
    const std::vector<fwtest::Passage> passages = RampPassages(c);
    Waveform w = Idle(unit.metal);
    const long start = FirstTickAfter(kFirstEntryUs);
    w.ticks = AddPassages(w, start, passages, unit.metal);

    const SimRun ours = unit.Ours(w);
    const std::vector<Edge> edges = UnitEdges(ours, w.ticks);
    EXPECT_EQ(edges, UnitEdges(unit.Gpsim(w), w.ticks));

    const SparkTable table = BuildSparkTable(DefaultCurves().curveDefault).value();
    fwtest::TickChanges coil;
    for (const auto& [tick, port, bit, level] : edges)
        if (port == static_cast<int>(Port::B) && bit == fwtest::kCoilPin)
            coil.emplace_back(tick, level);
    const fwtest::TickChanges expected = fwtest::ExpectedCoil(start, passages, table);
    EXPECT_EQ(coil, expected);
    const std::vector<long> predicted = fwtest::SparkTicks(expected);
    const std::vector<long> measured =
        fwtest::SparkTicks(fwtest::ExpectedCoil(start, passages, table, FirmwareVersion::kMeasuredCount));
    ASSERT_EQ(predicted.size(), passages.size());
    ASSERT_EQ(measured.size(), passages.size());
    std::size_t later = 0;
    for (std::size_t k = 0; k < passages.size(); ++k)
        later += predicted[k] > measured[k] ? 1 : 0;
    EXPECT_GE(later, 3u);
    std::printf("%s: %zu edges alike in both over %ld ticks; %zu of %zu sparks later than by the measured count\n",
                c.name, edges.size(), w.ticks, later, passages.size());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Bench, GpsimTransients,
    ::testing::Values(
        // A clutch let in at full throttle, on a single-cylinder two-stroke
        // and four-stroke: one passage a turn and one every two turns.
        RampCase{"clutch_360", {0, 0}, {2, 1}, {6000, 1000, -20000, 0}},
        RampCase{"clutch_720", {1, 1}, {4, 1}, {6000, 1000, -20000, 0}},
        // A car's engine braking, four cylinders, the last 2000 rpm of it.
        RampCase{"braking_180", {1, 0}, {4, 4}, {3000, 1000, -5000, 0}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace benchtest
