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
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>

#include "bench/core/engine_model.h"
#include "simulator/pic14_sim.h"
#include "tests/bench/project_maker.h"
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

    static const std::regex header(R"(^0x([0-9A-F]+) )"), wrote(R"(Wrote: 0x([0-9A-F]+) to \S+\(0x([0-9A-F]+)\))");
    std::istringstream log(test_support::ReadWholeFile(folder / "run.log"));
    std::vector<std::tuple<std::uint64_t, int, std::uint8_t>> writes;  // cycle, register, value
    std::uint64_t cycle = 0;
    for (std::string line; std::getline(log, line);) {
        std::smatch m;
        if (std::regex_search(line, m, header))
            cycle = std::stoull(m[1], nullptr, 16);
        else if (std::regex_search(line, m, wrote))
            writes.emplace_back(cycle, std::stoi(m[2], nullptr, 16),
                                static_cast<std::uint8_t>(std::stoi(m[1], nullptr, 16)));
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

// Three speeds, then a long stop in which SELECT2 is grounded, then the
// middle speed again on the other table.
Waveform Tour(bool metal)
{
    Waveform w;
    for (const int pin : kInputPins)
        w.initial[pin] = true;
    w.initial[kSensorPin] = bench::SensorLevel(false, metal);
    long t = 20;
    auto passages = [&](int in, int out, int count) {
        for (int i = 0; i < count; ++i, t += in + out) {
            w.events.push_back({t, kSensorPin, bench::SensorLevel(true, metal)});
            w.events.push_back({t + in, kSensorPin, bench::SensorLevel(false, metal)});
        }
    };
    passages(150, 300, 5);
    passages(50, 100, 6);
    passages(18, 36, 8);
    w.events.push_back({t + 10, kSelect2Pin, false});
    t += 1500;
    passages(50, 100, 6);
    std::sort(w.events.begin(), w.events.end(), [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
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

class GpsimCrossCheck : public ::testing::TestWithParam<Config> {};

TEST_P(GpsimCrossCheck, SameEdgesInTheSameTicks)
{
    if (std::string(GPSIM_PROGRAM).empty())
        GTEST_SKIP() << "gpsim is not installed (apt-get install gpsim)";
    const Config config = GetParam();
    const TempDir folder;
    MakeProject(folder.path(), {config.mcu, config.modulator, NONE, NONE});
    const Chip chip = config.mcu == 0 ? Chip::Pic16F84 : Chip::Pic16F628;
    const picsim::ProgramWords image = picsim::ReadIntelHexFile(folder / "IGNITION.HEX").value();
    const Waveform w = Tour(config.modulator == 0);

    const SimRun ours = Settle(w, [&](const Clock& clock) { return RunOurs(image, chip, w, clock); });
    const SimRun theirs = Settle(w, [&](const Clock& clock) { return RunGpsim(folder.path(), chip, w, clock); });

    EXPECT_EQ(TickLength(ours.clock), kOursTick);
    EXPECT_EQ(TickLength(theirs.clock), kGpsimTick);
    const std::vector<Edge> edges = UnitEdges(ours, w.ticks);
    EXPECT_GT(edges.size(), 4u * 25);  // coil on, spark, coil_N twice, LED twice per passage
    EXPECT_EQ(edges, UnitEdges(theirs, w.ticks));

    // Given gpsim's timer timing, the bench's simulator ticks at gpsim's
    // rate (within a cycle in a hundred: where an interrupt meets a two-cycle
    // instruction gpsim still takes 59 cycles) and gives the same edges, so
    // its figures for the shortest tick stand for gpsim's.
    const SimRun oursGpsimTimed =
        Settle(w, [&](const Clock& clock) { return RunOurs(image, chip, w, clock, picsim::kGpsimTiming); });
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
                         [](const auto& info) {
                             return std::string(info.param.mcu == 0 ? "F84" : "F628") +
                                    (info.param.modulator == 0 ? "_metal" : "_space");
                         });

}  // namespace
}  // namespace benchtest
