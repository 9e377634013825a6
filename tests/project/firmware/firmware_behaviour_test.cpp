// The generated firmware on the simulated bench (firmware_run.h): spark and
// coil moments tick by tick, the sensor and input filters, the functions, the
// idle switch-off and plug warming.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "project/source/firmware_versions.h"
#include "tests/project/firmware/firmware_run.h"

using namespace project;

namespace fwtest {
namespace {

constexpr int kInputFilterPasses = 255;   // main-loop passes of a new FUNC/SELECT level
constexpr int kSparkAfterValue = 1;       // the spark falls this many ticks after the count reaches its value
constexpr unsigned kCoilOffValue = 0x60;  // idle switch-off threshold, high byte
constexpr unsigned kWarmingCoilTime = 0x32;

struct Figures {
    std::uint64_t longestHandler = 0;
    std::uint64_t longestCoilAgreement = 0;
    double tickMicroseconds = 0;
    double idleSeconds = 0;
    double warmingSparksPerSecond = 0;
    std::vector<std::string> haltRows;
    std::vector<std::string> predictionRows;
    ~Figures()
    {
        std::printf(
            "worst-case interrupt handler: %llu cycles; pCOIL = pCOIL_N for at most %llu cycles; "
            "tick period: %.2f us; idle switch-off: %.2f s; plug warming: %.1f sparks/s\n",
            static_cast<unsigned long long>(longestHandler), static_cast<unsigned long long>(longestCoilAgreement),
            tickMicroseconds, idleSeconds, warmingSparksPerSecond);
        if (!predictionRows.empty()) {
            std::printf("%-20s %10s %10s %10s\n", "prediction case", "passages", "later", "as measured");
            for (const std::string& row : predictionRows)
                std::printf("%s\n", row.c_str());
        }
        if (haltRows.empty())
            return;
        std::printf("%-20s %10s %12s %16s\n", "protection halt", "trip tick", "last spark", "expected");
        for (const std::string& row : haltRows)
            std::printf("%s\n", row.c_str());
    }
} g_figures;

// The unit on the bench, adding its run to the figures.
class Bench : public UnitBench {
public:
    using UnitBench::UnitBench;
    ~Bench()
    {
        g_figures.longestHandler = std::max(g_figures.longestHandler, Pic().LongestInterrupt());
        g_figures.longestCoilAgreement = std::max(g_figures.longestCoilAgreement, LongestCoilAgreement());
    }
};

// The coil changes up to and including the spark of passage `last`: all that
// a run may show once nothing switches the coil on after that spark.
std::vector<std::pair<long, bool>> ExpectedThroughSpark(std::uint64_t start, const std::vector<Passage>& passages,
                                                        std::size_t last, const SparkTable& table)
{
    std::vector<std::pair<long, bool>> out =
        ExpectedCoil(start, {passages.begin(), passages.begin() + static_cast<long>(last) + 1}, table);
    while (!out.empty() && out.back().second)
        out.pop_back();
    return out;
}

// Speeds from overflow to the "no timed spark" region, acceleration (a spark
// time beyond the passage) and deceleration, long gaps so that the switch-on
// delay runs out, a delay whose low byte is 0, and the lengths at the limit.
const std::vector<Passage> kTour = {{18, 600},  {18, 40},   {100, 400}, {100, 150}, {56, 80},   {56, 80},
                                    {10, 15},   {10, 15},   {300, 400}, {300, 400}, {240, 300}, {239, 300},
                                    {167, 200}, {167, 500}, {200, 100}, {42, 60},   {42, 60},   {42, 60},
                                    {30, 45},   {30, 45},   {80, 120},  {80, 120}};

struct SelectCase {
    const char* name;
    bool select1, select2;  // grounded
    int table;              // 0 TableDefault, 1 Table1, 2 Table2
};

struct Config {
    int mcu, modulator;
};

class SparkTiming : public ::testing::TestWithParam<std::tuple<Config, SelectCase>> {};

TEST_P(SparkTiming, FollowsTheSelectedTablePassageByPassage)
{
    const auto& [config, select] = GetParam();
    const TestCurves curves = DistinctPresetCurves();
    const SparkTable tables[] = {BuildSparkTable(curves.curveDefault).value(), BuildSparkTable(curves.curve1).value(),
                                 BuildSparkTable(curves.curve2).value()};
    Bench bench({config.mcu, config.modulator, NONE, NONE}, curves);
    bench.Ground(kSelect1Pin, select.select1);
    bench.Ground(kSelect2Pin, select.select2);
    const std::uint64_t start = 10;
    const Schedule s = Rotate(start, kTour);
    bench.element = s.element;
    bench.RunTicks(s.end);

    EXPECT_EQ(bench.CoilChanges(), ExpectedCoil(start, kTour, tables[select.table]));
    // The LED shines from the tick after the entry to the exit.
    std::vector<std::pair<long, bool>> led;
    for (const std::uint64_t rawIn : s.rawIn) {
        const long entry = static_cast<long>(rawIn) + kFilterTicks - 1;
        const long in = static_cast<long>(std::find(s.rawIn.begin(), s.rawIn.end(), rawIn) - s.rawIn.begin());
        led.emplace_back(entry + 1, false);
        led.emplace_back(entry + kTour[in].in + 1, true);
    }
    EXPECT_EQ(bench.Changes(Port::A, kLedNPin), led);

    const double ticks = static_cast<double>(bench.Pic().InterruptCount() - 1);
    g_figures.tickMicroseconds = static_cast<double>(bench.TickCycle(static_cast<long>(ticks)) - bench.TickCycle(0)) /
                                 ticks * 1e6 / Pic14::kCyclesPerSecond;
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, SparkTiming,
    ::testing::Combine(::testing::Values(Config{0, 0}, Config{0, 1}, Config{1, 0}, Config{1, 1}),
                       ::testing::Values(SelectCase{"none", false, false, 0}, SelectCase{"select1", true, false, 1},
                                         SelectCase{"select2", false, true, 2}, SelectCase{"both", true, true, 1})),
    [](const auto& info) {
        const Config c = std::get<0>(info.param);
        return std::string(c.mcu == 0 ? "F84" : "F628") + (c.modulator == 0 ? "_metal_" : "_space_") +
               std::get<1>(info.param).name;
    });

// A curve whose table falls with the count between 3000 and 2000 rpm: 0
// degrees at 3000, the largest advance at 2000.
constexpr std::array<int, kSpeedPointCount> kFallingCurve = {9, 49, 0, 18, 16, 14, 12, 0, 0};

// Passages that grow by known steps, each case aimed at one branch of the
// prediction; the coil must follow SparkValue tick by tick, and the sparks
// named in `later` must fall later than the measured count alone would put
// them, every other one at the same tick. Counts are in - 1.
struct PredictionCase {
    const char* name;
    Config config;
    bool falling;  // on kFallingCurve instead of a preset
    std::vector<int> in;
    std::vector<std::size_t> later;  // passages whose spark the prediction delays
};

class Prediction : public ::testing::TestWithParam<PredictionCase> {};

TEST_P(Prediction, DelaysTheSparkOnlyWhereTheShaftSlowsAndTheCurveAsksForIt)
{
    const PredictionCase& c = GetParam();
    TestCurves curves = DistinctPresetCurves();
    if (c.falling)
        curves.curveDefault = kFallingCurve;
    const SparkTable table = BuildSparkTable(curves.curveDefault).value();
    std::vector<Passage> passages;
    for (const int in : c.in)
        passages.push_back({in, 2 * in});
    // The falling case means something only where the table falls as the passages grow.
    for (std::size_t k = 1; c.falling && k < passages.size(); ++k) {
        if (passages[k].in > passages[k - 1].in + 1) {
            ASSERT_LT(table[passages[k].in - 1], table[passages[k - 1].in - 1]) << "passage " << k;
        }
    }
    Bench bench({c.config.mcu, c.config.modulator, NONE, NONE}, curves);
    const std::uint64_t start = 10;
    const Schedule s = Rotate(start, passages);
    bench.element = s.element;
    bench.RunTicks(s.end);

    const TickChanges expected = ExpectedCoil(start, passages, table);
    EXPECT_EQ(bench.CoilChanges(), expected);
    const std::vector<long> predicted = SparkTicks(expected);
    const std::vector<long> measured =
        SparkTicks(ExpectedCoil(start, passages, table, FirmwareVersion::kMeasuredCount));
    ASSERT_EQ(predicted.size(), passages.size());
    ASSERT_EQ(measured.size(), passages.size());
    for (std::size_t k = 0; k < passages.size(); ++k) {
        if (std::find(c.later.begin(), c.later.end(), k) != c.later.end())
            EXPECT_GT(predicted[k], measured[k]) << "passage " << k;
        else
            EXPECT_EQ(predicted[k], measured[k]) << "passage " << k;
    }
    char row[120];
    std::snprintf(row, sizeof row, "%-20s %10zu %10zu %10zu", c.name, passages.size(), c.later.size(),
                  passages.size() - c.later.size());
    g_figures.predictionRows.push_back(row);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Firmware, Prediction,
    ::testing::Values(
        // Neighbours one tick apart: no growth.
        PredictionCase{"steady", {0, 0}, false, {61, 60, 61, 61, 62, 61, 60}, {}},
        // G of 3, then G = N = 6, neither above a sixteenth of the count: count + G.
        PredictionCase{"small_growth", {1, 1}, false, {101, 101, 105, 112, 120}, {3, 4}},
        // G of 14 above N = 7, then G = 3N + 1 = 22: count + 2G + 1.
        PredictionCase{"medium_growth", {0, 1}, false, {101, 101, 116, 131, 93, 93, 116, 150}, {3, 7}},
        // G of 17 above 3N + 1 = 16: count + 4G + 2, timed inside the long passage after.
        PredictionCase{"large_growth", {1, 0}, false, {63, 63, 81, 140}, {3}},
        // 130 + 4G + 2 beyond the table: its last entry, the spark at the exit
        // of a passage long enough to tell entry 239 from 238.
        PredictionCase{"past_the_table", {0, 0}, false, {101, 101, 131, 300}, {3}},
        // G of 64, where 4G + 2 no longer fits a byte: the stop at entry 239.
        PredictionCase{"stop_at_64", {1, 1}, false, {61, 61, 126, 140}, {3}},
        // The measured entry fires at the exit (0) and the predicted one,
        // entry 35, inside the passage: the exit is the later and stays.
        PredictionCase{"exit_is_latest", {0, 0}, false, {13, 13, 18, 25}, {}},
        PredictionCase{"speeding_up", {0, 1}, false, {131, 131, 101, 81, 61, 40}, {}},
        // After reset the first passage has none before it: no growth, however
        // long it was; from the next one on the prediction works.
        PredictionCase{"after_reset", {1, 0}, false, {40, 80, 120}, {2}},
        // The count stops at 239, so passages longer than that do not grow.
        PredictionCase{"cranking", {0, 0}, false, {200, 200, 300, 350, 300, 200}, {}},
        // Slowing down where the table falls: the predicted entry is earlier
        // than the measured one and is not taken.
        PredictionCase{"falling_curve", {1, 1}, true, {56, 56, 61, 66, 71, 76}, {}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// First tick at which the main loop has made `passes` more passes than at `tick`.
long TickAfterPasses(const Bench& bench, long tick, std::uint64_t passes)
{
    const std::uint64_t target = bench.PassesAtTick(tick) + passes;
    long t = tick;
    while (bench.PassesAtTick(t) < target)
        ++t;
    return t;
}

std::vector<long> RisingTicks(const Bench& bench)
{
    std::vector<long> out;
    for (const auto& [tick, level] : bench.CoilChanges())
        if (level)
            out.push_back(tick);
    return out;
}

TEST(SensorFilter, IgnoresOneAndTwoTickGlitchesAndTakesThreeTicks)
{
    const SparkTable table = BuildSparkTable(DistinctPresetCurves().curveDefault).value();
    const std::vector<Passage> tour = Steady(60, 90, 6);
    for (const bool duringPassage : {false, true}) {
        for (const int length : {1, 2, 3}) {
            SCOPED_TRACE(std::string(duringPassage ? "inside" : "outside") + ", " + std::to_string(length) + " ticks");
            Bench bench({1, 0, NONE, NONE});
            const Schedule s = Rotate(10, tour);
            // A glitch in the fourth passage: out while inside, or in while outside.
            const std::uint64_t from = s.rawIn[3] + (duringPassage ? 30 : 75);
            bench.element = [&s, from, length](std::uint64_t tick) {
                return s.element(tick) != (tick >= from && tick < from + length);
            };
            bench.RunTicks(s.end);
            if (length < kFilterTicks) {
                EXPECT_EQ(bench.CoilChanges(), ExpectedCoil(10, tour, table));
            } else {
                EXPECT_NE(bench.CoilChanges(), ExpectedCoil(10, tour, table));
                // Taken over at the glitch's third tick: the LED follows from the next tick.
                const auto led = bench.Changes(Port::A, kLedNPin);
                EXPECT_NE(std::find(led.begin(), led.end(), std::make_pair(static_cast<long>(from) + 3, duringPassage)),
                          led.end());
            }
        }
    }
}

TEST(TableSelection, ChangeCountsOnlyAfterTheInputFilter)
{
    // Default table at index 59 gives 28, Table2 gives another value: each
    // passage's spark shows which table the previous exit used.
    const TestCurves curves = DistinctPresetCurves();
    const SparkTable tableDefault = BuildSparkTable(curves.curveDefault).value();
    const SparkTable table2 = BuildSparkTable(curves.curve2).value();
    const int in = 60;
    ASSERT_NE(tableDefault[in - 1], table2[in - 1]);
    Bench bench({0, 1, NONE, NONE}, curves);
    const Schedule s = Rotate(10, Steady(in, 30, 40));
    bench.element = s.element;
    const long change = static_cast<long>(s.rawIn[3]) + 5;
    bench.RunTicks(change);
    bench.Ground(kSelect2Pin, true);
    bench.RunTicks(s.end - change);
    const long takenOver = TickAfterPasses(bench, change, kInputFilterPasses);
    int oldSeen = 0, newSeen = 0;
    for (std::size_t k = 1; k + 1 < s.rawIn.size(); ++k) {
        const long previousExit = static_cast<long>(s.rawIn[k - 1]) + kFilterTicks - 1 + in;
        const long entry = static_cast<long>(s.rawIn[k]) + kFilterTicks - 1;
        if (std::abs(previousExit - takenOver) <= 3)
            continue;  // the pass that takes it over
        const int expected = previousExit < takenOver ? tableDefault[in - 1] : table2[in - 1];
        (previousExit < takenOver ? oldSeen : newSeen)++;
        const auto changes = bench.CoilChanges();
        EXPECT_NE(std::find(changes.begin(), changes.end(), std::make_pair(entry + expected + kSparkAfterValue, false)),
                  changes.end())
            << "passage " << k;
    }
    EXPECT_GT(oldSeen, 3);
    EXPECT_GT(newSeen, 3);
}

TEST(EngineStop, KeepsTheCoilOffFromPowerUpWhenActive)
{
    for (const bool grounded : {false, true}) {
        SCOPED_TRACE(grounded ? "grounded" : "open");
        Bench bench({0, 0, ENGINE_STOP, NONE});
        bench.Ground(kFunc1Pin, grounded);
        const Schedule s = Rotate(100, Steady(60, 90, 5));
        bench.SetElement(true);  // the element stands in the sensor at power-up
        bench.element = [&s](std::uint64_t tick) { return tick < 50 || s.element(tick); };
        bench.RunTicks(1);
        EXPECT_EQ(bench.CoilOn(), !grounded);
        EXPECT_TRUE(bench.LedOn());
        bench.RunTicks(s.end);
        const auto edges = bench.CoilEdges();
        EXPECT_EQ(std::count_if(edges.begin(), edges.end(), [](const PinChange& c) { return c.level; }),
                  grounded ? 0 : 7);  // start-up, five entries, the last switch-on delay
    }
}

TEST(EngineStop, ActsAfterTheFilterAndReleases)
{
    Bench bench({1, 1, NONE, ENGINE_STOP});
    const Schedule s = Rotate(10, Steady(50, 100, 40));
    bench.element = s.element;
    const long ground = static_cast<long>(s.rawIn[5]) + 10;
    bench.RunTicks(ground);
    bench.Ground(kFunc2Pin, true);
    const long release = static_cast<long>(s.rawIn[25]);
    bench.RunTicks(release - ground);
    bench.Ground(kFunc2Pin, false);
    bench.RunTicks(s.end - release);
    const long stopped = TickAfterPasses(bench, ground, kInputFilterPasses + 1);
    const long resumed = TickAfterPasses(bench, release, kInputFilterPasses + 1);
    const std::vector<long> rising = RisingTicks(bench);
    EXPECT_TRUE(std::none_of(rising.begin(), rising.end(), [&](long t) { return t > stopped && t < resumed; }));
    EXPECT_TRUE(std::any_of(rising.begin(), rising.end(), [&](long t) { return t < ground; }));
    EXPECT_TRUE(std::any_of(rising.begin(), rising.end(), [&](long t) { return t > resumed; }));
}

struct LimitCase {
    const char* name;
    FunctionCode function;
    int limit;
    int count;  // passage count (in ticks after the entry tick)
    bool grounded;
    bool expected;  // rev limit or protection acts
};

class SpeedLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SpeedLimits, ActAtAndAboveTheirSpeedOnly)
{
    const LimitCase& c = GetParam();
    const bool protection = c.function == PROTECT_1500 || c.function == PROTECT_2000;
    Bench bench({1, 0, c.function, WARMING_SPARK});
    bench.Ground(kFunc1Pin, c.grounded);
    const std::vector<Passage> passages = Steady(c.count + 1, 2 * c.count, 12);
    const Schedule s = Rotate(10, passages);
    bench.element = s.element;
    bench.RunTicks(s.end);
    const long settled = static_cast<long>(s.rawIn[2]);
    const std::vector<long> rising = RisingTicks(bench);
    const auto late = std::count_if(rising.begin(), rising.end(), [&](long t) { return t > settled; });
    const bool halted = bench.Pic().InterruptCount() < s.end;
    if (protection) {
        EXPECT_EQ(halted, c.expected);
        if (halted) {
            // Tripped as the second entry switched the coil on: that coil still
            // gets its spark at the table's moment, then nothing more.
            EXPECT_EQ(
                bench.CoilChanges(),
                ExpectedThroughSpark(10, passages, 1, BuildSparkTable(DistinctPresetCurves().curveDefault).value()));
            // Halted with the LED on and the coil off, still alive for the watchdog.
            bench.RunSeconds(0.5);
            EXPECT_TRUE(bench.LedOn());
            EXPECT_FALSE(bench.CoilOn());
            EXPECT_TRUE(bench.Pic().Pin(Port::B, kCoilNPin));
        }
    } else {
        EXPECT_FALSE(halted);
        EXPECT_EQ(late == 0, c.expected) << late << " switch-ons after the first passages";
    }
}

INSTANTIATE_TEST_SUITE_P(Firmware, SpeedLimits,
                         ::testing::Values(LimitCase{"overrun_at", OVERRUN_3000, 55, 55, true, true},
                                           LimitCase{"overrun_above", OVERRUN_3000, 55, 54, true, true},
                                           LimitCase{"overrun_below", OVERRUN_3000, 55, 56, true, false},
                                           LimitCase{"overrun_off", OVERRUN_3000, 55, 40, false, false},
                                           LimitCase{"overrun6000_at", OVERRUN_6000, 28, 28, true, true},
                                           LimitCase{"overrun6000_below", OVERRUN_6000, 28, 29, true, false},
                                           LimitCase{"protect_at", PROTECT_2000, 83, 83, true, true},
                                           LimitCase{"protect_above", PROTECT_2000, 83, 70, true, true},
                                           LimitCase{"protect_below", PROTECT_2000, 83, 84, true, false},
                                           LimitCase{"protect_off", PROTECT_1500, 110, 60, false, false},
                                           LimitCase{"protect1500_at", PROTECT_1500, 110, 110, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Protection tripped at each moment of a passage: the coil that is on keeps
// its spark at the table's tick (or at the exit, or at the idle switch-off
// when the engine stands), nothing switches it on again, and only then the
// controller halts. The input is grounded so that its filter takes it over
// at the chosen moment.
enum class Moment { AfterSwitchOn, MidDwell, BeforeSpark, BeforeExitSpark, CoilOffOutside, StandingCoilOn };

struct HaltCase {
    const char* name;
    WizardSettings settings;
    int protectPin;  // the FUNC input that carries the protection
    int warmingPin;  // a plug-warming input grounded all along, or -1
    Moment moment;
    std::uint8_t ramFill;  // power-up RAM, the counters the firmware leaves as they are
};

// Passages at and above the 2000 rpm limit; a slower one and then one so
// short that its spark falls at the exit; steady ones again, the last two
// alike so that the coil's switch-on after the last follows the table.
const std::vector<Passage> kHaltTour = {{60, 90}, {60, 90}, {60, 90}, {60, 90}, {60, 90}, {60, 90},
                                        {60, 90}, {80, 90}, {40, 90}, {60, 90}, {60, 90}, {60, 90}};
constexpr std::size_t kSteadyPassage = 6, kExitSparkPassage = 8;

class ProtectionHalt : public ::testing::TestWithParam<HaltCase> {};

TEST_P(ProtectionHalt, WaitsForTheSparkOfTheCoilThatIsOn)
{
    const HaltCase& c = GetParam();
    const SparkTable table = BuildSparkTable(DistinctPresetCurves().curveDefault).value();
    const std::uint64_t start = 10;
    const Schedule s = Rotate(start, kHaltTour);
    const bool standing = c.moment == Moment::StandingCoilOn;
    const std::size_t k = c.moment == Moment::BeforeExitSpark ? kExitSparkPassage
                          : standing                          ? kHaltTour.size() - 1
                                                              : kSteadyPassage;
    const long entry = static_cast<long>(s.rawIn[k]) + kFilterTicks - 1;
    const long exit = entry + kHaltTour[k].in;
    const long spark = ExpectedThroughSpark(start, kHaltTour, k, table).back().first;
    const auto all = ExpectedCoil(start, kHaltTour, table);
    const auto next = std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.first > exit; });
    ASSERT_NE(next, all.end());
    const long switchOn = next->first;  // the coil's next switch-on after this passage
    ASSERT_EQ(spark == exit, c.moment == Moment::BeforeExitSpark);

    // Ticks within which the filtered input must turn active.
    long from = 0, to = 0;
    switch (c.moment) {
    case Moment::AfterSwitchOn:
        // Within the few ticks after the entry: the filter's last pass may
        // fall a tick or two after the aimed one.
        from = entry + 1, to = entry + 4;
        break;
    case Moment::MidDwell:
    case Moment::BeforeExitSpark:
        from = (entry + spark) / 2 - 2, to = (entry + spark) / 2 + 2;
        break;
    case Moment::BeforeSpark:
        from = spark - 4, to = spark - 1;
        break;
    case Moment::CoilOffOutside:
        from = exit + 10, to = switchOn - 10;
        break;
    case Moment::StandingCoilOn:
        from = static_cast<long>(s.end) + 200, to = static_cast<long>(s.end) + 400;
        break;
    }
    const long aim = (from + to) / 2;
    auto setUp = [&](Bench& bench) {
        if (c.warmingPin >= 0)
            bench.Ground(c.warmingPin, true);
        bench.element = s.element;
    };
    // The run up to the trip does not depend on the input, so a first run
    // tells how many main-loop passes lie before the aimed tick. A pass
    // takes several ticks while the handler's long branches run, so the
    // filter's last pass can land a few ticks off: the input is then
    // grounded a tick later or earlier, until the trip lands in its span.
    long ground = aim;
    {
        Bench reference(c.settings, DistinctPresetCurves(), c.ramFill);
        setUp(reference);
        reference.RunTicks(aim + 1);
        while (reference.PassesAtTick(aim) - reference.PassesAtTick(ground) < kInputFilterPasses)
            --ground;
    }
    std::optional<Bench> run;
    long trip = -1;
    for (int attempt = 0; attempt < 12 && (trip < from || trip > to); ++attempt) {
        ground += trip < 0 ? 0 : (trip < aim ? 1 : -1);
        run.emplace(c.settings, DistinctPresetCurves(), c.ramFill);
        setUp(*run);
        run->RunTicks(ground);
        run->Ground(c.protectPin, true);
        run->RunTicks(s.end + 500 - ground);
        trip = run->ActiveFromTick(c.protectPin, ground);
    }
    ASSERT_GE(trip, from);
    ASSERT_LE(trip, to);
    Bench& bench = *run;
    if (standing)
        bench.RunSeconds(4.0);

    const auto changes = bench.CoilChanges();
    ASSERT_FALSE(changes.empty());
    const long lastSpark = changes.back().first;
    std::string expectedText = std::to_string(spark);
    if (standing) {
        // Everything the turning engine gave, then the idle switch-off.
        ASSERT_EQ(changes.size(), all.size() + 1);
        EXPECT_TRUE(std::equal(all.begin(), all.end(), changes.begin()));
        EXPECT_FALSE(changes.back().second);
        const std::uint64_t passes = bench.PassesAtTick(lastSpark) - bench.PassesAtTick(entry);
        EXPECT_GE(passes, (kCoilOffValue - 1) * 256);
        EXPECT_LE(passes, kCoilOffValue * 256 + 1);
        expectedText = "idle switch-off";
    } else {
        EXPECT_EQ(changes, ExpectedThroughSpark(start, kHaltTour, k, table));
    }

    // Halted: the LED on, the coil off, no more ticks taken; the bench checks
    // that the watchdog never reset the controller.
    const std::uint64_t ticks = bench.Pic().InterruptCount();
    bench.RunSeconds(0.5);
    EXPECT_EQ(bench.Pic().InterruptCount(), ticks);
    EXPECT_TRUE(bench.LedOn());
    EXPECT_FALSE(bench.CoilOn());
    EXPECT_TRUE(bench.Pic().Pin(Port::B, kCoilNPin));
    EXPECT_EQ(bench.CoilChanges(), changes);

    char row[120];
    std::snprintf(row, sizeof row, "%-20s %10ld %12ld %16s", c.name, trip, lastSpark, expectedText.c_str());
    g_figures.haltRows.push_back(row);
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, ProtectionHalt,
    ::testing::Values(
        HaltCase{"after_switch_on", {1, 0, PROTECT_2000, WARMING_SPARK}, kFunc1Pin, -1, Moment::AfterSwitchOn, 0},
        HaltCase{"mid_dwell", {0, 1, PROTECT_2000, ENGINE_STOP}, kFunc1Pin, -1, Moment::MidDwell, 0},
        HaltCase{"before_spark", {1, 1, NONE, PROTECT_2000}, kFunc2Pin, -1, Moment::BeforeSpark, 0},
        HaltCase{"before_exit_spark", {0, 0, OVERRUN_3000, PROTECT_2000}, kFunc2Pin, -1, Moment::BeforeExitSpark, 0},
        HaltCase{"coil_off_outside", {1, 0, PROTECT_2000, WARMING_SPARK}, kFunc1Pin, -1, Moment::CoilOffOutside, 0},
        // With the warming counter at 255 from power-up, warming would switch
        // the coil on in the very pass of the idle switch-off.
        HaltCase{"standing_warming_1",
                 {1, 0, WARMING_SPARK, PROTECT_2000},
                 kFunc2Pin,
                 kFunc1Pin,
                 Moment::StandingCoilOn,
                 0xFF},
        HaltCase{"standing_warming_2",
                 {0, 1, PROTECT_2000, WARMING_SPARK},
                 kFunc1Pin,
                 kFunc2Pin,
                 Moment::StandingCoilOn,
                 0xFF}),
    [](const auto& info) { return std::string(info.param.name); });

// Rounds of the engine turning, standing until the idle switch-off and plug
// warming, then a protection halt; with both places of the warming block in
// the main loop. Every bench checks that the coil outputs never agree for
// longer than one cycle; this run gives the main loop's coil writes the most
// chances to be cut by an interrupt.
TEST(CoilOutputs, StayInverseThroughWarmingRoundsAndTheHalt)
{
    struct Setup {
        WizardSettings settings;
        int warmingPin, protectPin;
    };
    for (const Setup& setup : {Setup{{0, 0, WARMING_SPARK, PROTECT_1500}, kFunc1Pin, kFunc2Pin},
                               Setup{{1, 1, PROTECT_2000, WARMING_SPARK}, kFunc2Pin, kFunc1Pin}}) {
        SCOPED_TRACE(setup.warmingPin == kFunc1Pin ? "warming on FUNC1" : "warming on FUNC2");
        Bench bench(setup.settings);
        bench.Ground(setup.warmingPin, true);
        auto turn = [&bench](int passages) {
            const std::uint64_t now = bench.Pic().InterruptCount();
            const Schedule s = Rotate(now + 10, Steady(60, 90, passages));
            bench.element = s.element;
            bench.RunTicks(s.end - now);
            return s.end;
        };
        std::size_t standingEdges = 0;
        for (int round = 0; round < 2; ++round) {
            turn(4);
            const std::size_t before = bench.CoilEdges().size();
            bench.RunSeconds(4.5);
            standingEdges += bench.CoilEdges().size() - before;
        }
        EXPECT_GT(standingEdges, 100u);  // about 27 warming sparks a second after the idle switch-off
        bench.Ground(setup.protectPin, true);
        EXPECT_LT(bench.Pic().InterruptCount(), turn(10));  // halted
        EXPECT_TRUE(bench.LedOn());
        EXPECT_FALSE(bench.CoilOn());
    }
}

TEST(IdleSwitchOff, CoilGoesOffWhenTheEngineStandsAndWarmingFollows)
{
    // Default functions: engine stop on FUNC1, plug warming on FUNC2 (grounded
    // all the time: it must do nothing while the engine turns).
    Bench bench({0, 0, ENGINE_STOP, WARMING_SPARK});
    bench.Ground(kFunc2Pin, true);
    const std::vector<Passage> tour = Steady(40, 80, 10);
    const Schedule s = Rotate(10, tour);
    bench.element = s.element;
    bench.RunTicks(s.end);
    EXPECT_EQ(bench.CoilChanges(),
              ExpectedCoil(10, tour, BuildSparkTable(DistinctPresetCurves().curveDefault).value()));
    const long lastEntry = static_cast<long>(s.rawIn.back()) + kFilterTicks - 1;
    ASSERT_TRUE(bench.CoilOn());  // the switch-on delay has run out with the engine standing

    bench.RunSeconds(5.0);
    const auto edges = bench.CoilEdges();
    const auto off = std::find_if(edges.begin(), edges.end(), [&](const PinChange& c) {
        return !c.level && c.cycle > bench.TickCycle(lastEntry + 200);
    });
    ASSERT_NE(off, edges.end());
    const std::uint64_t passes = bench.PassesAtTick(bench.TickAt(off->cycle)) - bench.PassesAtTick(lastEntry);
    EXPECT_GE(passes, (kCoilOffValue - 1) * 256);
    EXPECT_LE(passes, kCoilOffValue * 256 + 1);
    g_figures.idleSeconds = static_cast<double>(off->cycle - bench.TickCycle(lastEntry)) / Pic14::kCyclesPerSecond;

    // Then plug warming: on for WARMING_COIL_TIME passes of every 256.
    std::vector<PinChange> warming(off + 1, edges.end());
    ASSERT_GE(warming.size(), 8u);
    warming.erase(warming.begin(), warming.begin() + (warming.front().level ? 0 : 1));
    for (std::size_t i = 0; i + 2 < warming.size(); i += 2) {
        const auto passAt = [&](const PinChange& c) { return bench.PassesAtTick(bench.TickAt(c.cycle)); };
        EXPECT_TRUE(warming[i].level);
        EXPECT_NEAR(static_cast<double>(passAt(warming[i + 1]) - passAt(warming[i])), kWarmingCoilTime, 1);
        EXPECT_NEAR(static_cast<double>(passAt(warming[i + 2]) - passAt(warming[i])), 256, 1);
    }
    const double span = static_cast<double>(warming.back().cycle - warming.front().cycle) / Pic14::kCyclesPerSecond;
    g_figures.warmingSparksPerSecond = static_cast<double>(warming.size() / 2) / span;
}

TEST(IdleSwitchOff, NoWarmingWhileTheEngineTurns)
{
    Bench bench({1, 1, WARMING_SPARK, NONE});
    bench.Ground(kFunc1Pin, true);
    const std::vector<Passage> tour = Steady(200, 400, 40);  // slow, but turning
    const Schedule s = Rotate(10, tour);
    bench.element = s.element;
    bench.RunTicks(s.end);
    EXPECT_EQ(bench.CoilChanges(),
              ExpectedCoil(10, tour, BuildSparkTable(DistinctPresetCurves().curveDefault).value()));
}

}  // namespace
}  // namespace fwtest
