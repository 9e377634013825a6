// Long runs of real firmware and of seeded random programs under varied input
// waveforms. Everything a caller can observe of the chip, taken at
// checkpoints, must be the same whether RunUntil runs the long stretches
// between input changes or Step runs them one instruction at a time, and
// must match fixtures/run_traces.txt, the digests that the simulator of
// before the predecoded run loop gave for the same runs.
//
// With PIC14_RECORD_TRACES=<file> set, the test writes the digests of this
// build's runs to that file instead of comparing them with the fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "simulator/intel_hex.h"
#include "simulator/pic14_sim.h"
#include "tests/project/firmware/firmware_build.h"

namespace fwtest {
namespace {

// FNV-1a, over the bytes of each value in turn.
class Digest {
public:
    template <typename T>
    Digest& Add(T value)
    {
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            m_value ^= static_cast<std::uint64_t>(value >> (8 * i)) & 0xFF;
            m_value *= 0x100000001B3ull;
        }
        return *this;
    }
    std::uint64_t Value() const { return m_value; }

private:
    std::uint64_t m_value = 0xCBF29CE484222325ull;
};

// What a caller can see of the chip at a checkpoint; the pin changes are
// those since the last checkpoint, which forgets them.
struct Observed {
    std::uint64_t cycles = 0, instructions = 0, interrupts = 0, longestInterrupt = 0, lostOverflows = 0,
                  watchdogResets = 0, pinChangeCount = 0;
    int maxStackDepth = 0;
    unsigned pc = 0, w = 0;
    std::uint64_t files = 0;       // every file register
    std::uint64_t executions = 0;  // every program address
    std::uint64_t pinChanges = 0;  // the changes kept
    std::uint64_t callbacks = 0;   // what onInterrupt saw, from power-up
    bool stopped = false;          // the chip met a word it cannot run

    bool operator==(const Observed&) const = default;

    std::uint64_t Value() const
    {
        return Digest()
            .Add(cycles)
            .Add(instructions)
            .Add(interrupts)
            .Add(longestInterrupt)
            .Add(lostOverflows)
            .Add(watchdogResets)
            .Add(pinChangeCount)
            .Add(maxStackDepth)
            .Add(pc)
            .Add(w)
            .Add(files)
            .Add(executions)
            .Add(pinChanges)
            .Add(callbacks)
            .Add(stopped)
            .Value();
    }
};

std::ostream& operator<<(std::ostream& out, const Observed& o)
{
    return out << "cycle " << o.cycles << ", " << o.instructions << " instructions, " << o.interrupts
               << " interrupts (longest " << o.longestInterrupt << "), " << o.lostOverflows << " lost, "
               << o.watchdogResets << " watchdog resets, " << o.pinChangeCount << " pin changes, stack "
               << o.maxStackDepth << ", pc " << o.pc << ", w " << o.w << ", files " << o.files << ", executions "
               << o.executions << ", pin log " << o.pinChanges << ", callbacks " << o.callbacks
               << (o.stopped ? ", stopped" : "");
}

// An input pin driven to a level at a cycle, or (port < 0) a checkpoint.
struct Event {
    std::uint64_t cycle;
    int port;
    int bit;
    bool level;
};

std::uint64_t Between(std::mt19937& random, std::uint64_t low, std::uint64_t high)
{
    return low + random() % (high - low + 1);
}

// The Hall sensor on RB1 at speeds that wander, jump and now and then stop
// for long enough that the firmware switches the coil off; the SELECT and
// FUNC inputs on RB4..RB7 switched now and then.
std::vector<Event> EngineWaveform(std::mt19937& random, std::uint64_t length)
{
    std::vector<Event> events;
    std::uint64_t cycle = 2000, period = 30000;
    while (cycle < length) {
        if (random() % 8 == 0)
            period = Between(random, 1500, 120000);
        else
            period = std::clamp<std::uint64_t>(period * Between(random, 90, 110) / 100, 1500, 120000);
        const std::uint64_t inside = period * Between(random, 25, 75) / 100;
        events.push_back({cycle, 1, 1, false});
        events.push_back({cycle + inside, 1, 1, true});
        if (random() % 30 == 0)
            events.push_back(
                {cycle + Between(random, 0, period), 1, static_cast<int>(Between(random, 4, 7)), random() % 2 == 0});
        cycle += period;
        if (random() % 150 == 0)
            cycle += Between(random, 1'000'000, 2'000'000);
    }
    return events;
}

// Any input pin of either port switched at random moments.
std::vector<Event> NoiseWaveform(std::mt19937& random, std::uint64_t length)
{
    std::vector<Event> events;
    for (std::uint64_t cycle = Between(random, 1, 3000); cycle < length; cycle += Between(random, 1, 3000)) {
        const int port = static_cast<int>(random() % 2);
        events.push_back({cycle, port, static_cast<int>(random() % (port == 0 ? 5 : 8)), random() % 2 == 0});
    }
    return events;
}

constexpr std::uint16_t kReturn = 0x0008, kRetfie = 0x0009, kSleep = 0x0063, kClrwdt = 0x0064;
constexpr std::uint16_t kUnrunnable = 0x0001;

// A program of random words that the chip can run, after a start that lets
// TMR0 count at a random rate (which gives the watchdog its shortest period)
// and enables its interrupt. Now and then a word comes from a list of those
// that random words seldom give: returns, sleep, clrwdt, operations on INDF,
// TMR0, PCL, STATUS with its bank bits, FSR, the ports, PCLATH and INTCON
// (OPTION_REG and the TRIS registers in bank 1), and skips on the bits of
// TMR0 and of the ports. Without the watchdog nothing would wake the chip
// from sleep, and clrwdt stands in its place. With `unrunnable` set, a word
// near the interrupt vector is none of the instructions.
ProgramWords RandomProgram(std::mt19937& random, Chip chip, bool watchdog, bool unrunnable)
{
    static const std::vector<std::uint16_t> kRare = [] {
        std::vector<std::uint16_t> words = {kReturn, kRetfie, kSleep, kClrwdt, kRetfie, kRetfie, kRetfie};
        for (std::uint16_t f = 0; f <= 0x0B; ++f)
            for (const std::uint16_t op : {0x0080, 0x0180, 0x0700, 0x0A80, 0x0800, 0x0B80, 0x1000, 0x1400, 0x1800})
                words.push_back(static_cast<std::uint16_t>(op | f));
        for (const int b : {5, 6, 7})  // RP0, RP1, IRP; GIE
            for (const std::uint16_t op : {0x1000, 0x1400})
                words.push_back(static_cast<std::uint16_t>(op | (b << 7) | (b == 7 ? 0x0B : 0x03)));
        for (const std::uint16_t f : {0x01, 0x05, 0x06})  // the timer's and the pins' bits decide skips
            for (int b = 0; b < 8; ++b)
                for (const std::uint16_t op : {0x1800, 0x1C00})
                    words.push_back(static_cast<std::uint16_t>(op | (b << 7) | f));
        return words;
    }();
    ProgramWords image;
    const std::uint32_t size = chip == Chip::Pic16F84 ? 1024 : 2048;
    for (std::uint32_t address = 0; address < size; ++address) {
        std::uint16_t word = 0;
        if (random() % 6 == 0)
            word = kRare[random() % kRare.size()];
        else
            do  // half the calls and gotos that random words give, for longer stretches between jumps
                word = static_cast<std::uint16_t>(random() & 0x3FFF);
            while (Decode(word).op == Op::Unsupported || word == kSleep ||
                   ((Decode(word).op == Op::CALL || Decode(word).op == Op::GOTO) && random() % 2 == 0));
        if (word == kSleep && !watchdog)
            word = kClrwdt;
        image[address] = word;
    }
    // bsf STATUS,RP0; movlw, movwf OPTION_REG; goto 0x10; then movlw, movwf
    // TRISB; movlw, movwf TRISA; bcf STATUS,RP0; movlw 0xA0; movwf INTCON.
    const std::uint16_t start[] = {0x1683, static_cast<std::uint16_t>(0x3000 | (random() & 0xC7)), 0x0081, 0x2810};
    for (std::uint32_t address = 0; address < 4; ++address)
        image[address] = start[address];
    const std::uint16_t setup[] = {static_cast<std::uint16_t>(0x3000 | (random() & 0xFF)),
                                   0x0086,
                                   static_cast<std::uint16_t>(0x3000 | (random() & 0x1F)),
                                   0x0085,
                                   0x1283,
                                   0x30A0,
                                   0x008B};
    for (std::uint32_t i = 0; i < std::size(setup); ++i)
        image[0x10 + i] = setup[i];
    if (unrunnable)
        image[static_cast<std::uint32_t>(Between(random, 4, 7))] = kUnrunnable;
    image[kConfigWordAddress] = watchdog ? 0x3FFF : 0x3FFB;
    return image;
}

// A PIC16F628 program that goes through what the firmware seldom or never
// does, steered by its inputs: indirect access to INTCON, TMR0, STATUS and
// banks 2 and 3; a computed jump on another page; read-modify-write of TMR0
// and of the ports; the prescaler moved between TMR0 and the watchdog at
// changing rates, and the timer stopped; a handler that is slow now and then
// and loses overflows; calls deeper than the stack; sleep, woken by the
// watchdog; the watchdog left to reset the chip.
ProgramWords ExerciseProgram()
{
    return AssembleSnippet(R"(
    LIST p=16f628
    __CONFIG 0x3F1C
INDF EQU 0x00
TMR0 EQU 0x01
PCL EQU 0x02
STATUS EQU 0x03
FSR EQU 0x04
PORTA EQU 0x05
PORTB EQU 0x06
PCLATH EQU 0x0A
INTCON EQU 0x0B
OPTION_REG EQU 0x81
TRISA EQU 0x85
TRISB EQU 0x86
TmpW EQU 0x70
Ticks EQU 0x71
Delay EQU 0x72
Depth EQU 0x73
Rate EQU 0x74
    ORG 0
    goto Main
    ORG 4
    movwf TmpW
    incf Ticks,F
    movf Ticks,W
    andlw 0x07
    btfss STATUS,2
    goto HandlerEnd
    movlw 0x60
    movwf Delay
Spin
    decfsz Delay,F
    goto Spin
HandlerEnd
    movlw 0x20
    addwf TMR0,F
    bcf INTCON,2
    movf TmpW,W
    retfie
Main
    bsf STATUS,5
    movlw 0xF0
    movwf TRISB
    clrf TRISA
    movlw 0x81
    movwf OPTION_REG
    bcf STATUS,5
    movlw 0xA0
    movwf INTCON
Loop
    movlw INTCON
    movwf FSR
    bsf INDF,5
    movlw TMR0
    movwf FSR
    movf INDF,W
    movwf PORTA
    movlw 0x20
    movwf FSR
    bsf STATUS,7
    incf INDF,F
    bcf STATUS,7
    bsf STATUS,6
    movf TMR0,W
    movwf 0x20
    bsf STATUS,5
    incf 0x20,F
    bcf STATUS,5
    bcf STATUS,6
    movf PORTB,W
    andlw 0x03
    call Table
    xorwf PORTB,F
    btfsc PORTB,1
    bsf PORTB,3
    btfss PORTB,1
    bcf PORTB,3
    btfsc PORTB,7
    goto SameRate
    incf Rate,F
    movf Rate,W
    andlw 0x2F
    bsf STATUS,5
    movwf OPTION_REG
    bcf STATUS,5
SameRate
    btfss PORTB,4
    call Deep
    btfsc PORTB,5
    clrwdt
    btfsc PORTB,6
    goto Loop
    sleep
    goto Loop
Deep
    movlw 9
    movwf Depth
Down
    decfsz Depth,F
    call Down
    return
    ORG 0x2FE
Table
    movlw HIGH Table
    movwf PCLATH
    movf PORTB,W
    andlw 0x03
    addwf PCL,F
    retlw 0x01
    retlw 0x02
    retlw 0x04
    retlw 0x0C
    END
)");
}

ProgramWords FixtureImage(const std::string& name)
{
    const auto image = ReadIntelHexFile(std::string(BENCH_FIXTURES) + "/" + name);
    if (!image)
        throw std::runtime_error(image.error());
    return *image;
}

struct RunCase {
    const char* name;
    std::function<ProgramWords(std::mt19937&)> image;
    Chip chip;
    TimerTiming timing;
    std::uint8_t ramFill;
    std::uint64_t length;
    bool engine;               // the engine's waveform, else noise on every input
    bool inputsFromInterrupt;  // onInterrupt switches RB1 as well, on every third interrupt
    std::size_t pinChangeLimit;
    bool recorded;  // the fixture holds its digests (not for firmware that the project still changes)
};

using Advance = void (*)(Pic14&, std::uint64_t);

void RunLong(Pic14& pic, std::uint64_t cycle)
{
    pic.RunUntil(cycle);
}

void StepByStep(Pic14& pic, std::uint64_t cycle)
{
    while (pic.Cycles() < cycle)
        pic.Step();
}

constexpr int kCheckpoints = 16;

std::vector<Observed> Trace(const RunCase& c, Advance advance)
{
    Digest seed;
    for (const char* ch = c.name; *ch; ++ch)
        seed.Add(*ch);
    std::mt19937 random(static_cast<std::uint32_t>(seed.Value()));
    const ProgramWords image = c.image(random);
    std::vector<Event> events = c.engine ? EngineWaveform(random, c.length) : NoiseWaveform(random, c.length);
    for (int i = 1; i <= kCheckpoints; ++i)
        events.push_back({c.length * i / kCheckpoints, -1, 0, false});
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.cycle < b.cycle; });

    Pic14 pic(image, c.chip, c.ramFill, c.timing);
    pic.LimitPinChanges(c.pinChangeLimit);
    const std::uint16_t programSize = c.chip == Chip::Pic16F84 ? 1024 : 2048;
    Digest callbacks;
    pic.onInterrupt = [&](std::uint64_t n) {
        callbacks.Add(n).Add(pic.Cycles()).Add(pic.Instructions()).Add(pic.Pc()).Add(pic.File(reg::TMR0));
        callbacks.Add(pic.Executions(static_cast<std::uint16_t>(n % programSize)));
        if (c.inputsFromInterrupt && n % 3 == 0)
            pic.SetInput(Port::B, 1, (n / 3) % 2 == 0);
    };
    auto observe = [&](bool stopped) {
        Observed o{pic.Cycles(),
                   pic.Instructions(),
                   pic.InterruptCount(),
                   pic.LongestInterrupt(),
                   pic.LostOverflows(),
                   pic.WatchdogResets(),
                   pic.PinChangeCount(),
                   pic.MaxStackDepth(),
                   pic.Pc(),
                   pic.W()};
        Digest files, executions, pins;
        for (std::uint16_t address = 0; address < 0x200; ++address)
            files.Add(pic.File(address));
        for (std::uint16_t address = 0; address < programSize; ++address)
            executions.Add(pic.Executions(address));
        for (const PinChange& p : pic.PinChanges())
            pins.Add(p.cycle).Add(static_cast<int>(p.port)).Add(p.bit).Add(p.level);
        o.files = files.Value();
        o.executions = executions.Value();
        o.pinChanges = pins.Value();
        o.callbacks = callbacks.Value();
        o.stopped = stopped;
        return o;
    };

    std::vector<Observed> trace;
    try {
        for (const Event& e : events) {
            advance(pic, e.cycle);
            if (e.port >= 0) {
                pic.SetInput(static_cast<Port>(e.port), e.bit, e.level);
                continue;
            }
            trace.push_back(observe(false));
            pic.ForgetPinChanges();
        }
    } catch (const std::runtime_error&) {
        trace.push_back(observe(true));
    }
    return trace;
}

// clang-format off
const RunCase kCases[] = {
    {"earlier firmware", [](std::mt19937&) { return FixtureImage("earlier_rule/IGNITION.HEX"); },
     Chip::Pic16F84, kDataSheetTiming, 0x00, 12'000'000, true, false, 1000, true},
    {"earlier firmware, gpsim timing, inputs from the interrupt",
     [](std::mt19937&) { return FixtureImage("earlier_rule/IGNITION.HEX"); },
     Chip::Pic16F84, kGpsimTiming, 0xA5, 6'000'000, true, true, 3, true},
    {"earlier firmware under noise", [](std::mt19937&) { return FixtureImage("earlier_rule/IGNITION.HEX"); },
     Chip::Pic16F84, kDataSheetTiming, 0xFF, 3'000'000, false, false, 1000, true},
    {"generated firmware", [](std::mt19937&) {
         return AssembleFirmware({1, 1, project::ENGINE_STOP, project::WARMING_SPARK}, DistinctPresetCurves()).words;
     }, Chip::Pic16F628, kDataSheetTiming, 0x00, 8'000'000, true, false, 1000, false},
    {"generated firmware, gpsim timing", [](std::mt19937&) {
         return AssembleFirmware({0, 0, project::OVERRUN_4000, project::WARMING_SPARK}, DistinctPresetCurves()).words;
     }, Chip::Pic16F84, kGpsimTiming, 0x00, 4'000'000, true, true, 1000, false},
    {"exercise program", [](std::mt19937&) { return ExerciseProgram(); },
     Chip::Pic16F628, kDataSheetTiming, 0x00, 3'000'000, false, false, 1000, true},
    {"exercise program, gpsim timing", [](std::mt19937&) { return ExerciseProgram(); },
     Chip::Pic16F628, kGpsimTiming, 0x5A, 3'000'000, false, true, 7, true},
    {"random PIC16F84", [](std::mt19937& r) { return RandomProgram(r, Chip::Pic16F84, true, false); },
     Chip::Pic16F84, kDataSheetTiming, 0x00, 800'000, false, false, 1000, true},
    {"random PIC16F84 without watchdog", [](std::mt19937& r) { return RandomProgram(r, Chip::Pic16F84, false, false); },
     Chip::Pic16F84, kGpsimTiming, 0x3C, 800'000, false, true, 1000, true},
    {"random PIC16F628", [](std::mt19937& r) { return RandomProgram(r, Chip::Pic16F628, true, false); },
     Chip::Pic16F628, kDataSheetTiming, 0xFF, 800'000, false, false, 1000, true},
    {"random PIC16F628, gpsim timing", [](std::mt19937& r) { return RandomProgram(r, Chip::Pic16F628, true, false); },
     Chip::Pic16F628, kGpsimTiming, 0x00, 800'000, false, true, 5, true},
    {"random PIC16F628 without watchdog", [](std::mt19937& r) { return RandomProgram(r, Chip::Pic16F628, false, false); },
     Chip::Pic16F628, kDataSheetTiming, 0x81, 800'000, false, false, 1000, true},
    {"random PIC16F628, slow timing", [](std::mt19937& r) { return RandomProgram(r, Chip::Pic16F628, true, false); },
     Chip::Pic16F628, TimerTiming{4, 6}, 0x00, 800'000, false, false, 1000, true},
    {"random PIC16F84 until a word it cannot run", [](std::mt19937& r) { return RandomProgram(r, Chip::Pic16F84, true, true); },
     Chip::Pic16F84, kDataSheetTiming, 0x00, 800'000, false, false, 1000, true},
};
// clang-format on

// The fixture's digests by run: a line holds the run's name, a tab, and the
// digest of every checkpoint in hexadecimal.
std::map<std::string, std::vector<std::uint64_t>> RecordedTraces()
{
    std::map<std::string, std::vector<std::uint64_t>> traces;
    std::ifstream file(std::string(SIMULATOR_FIXTURES) + "/run_traces.txt");
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos)
            continue;
        std::istringstream digests(line.substr(tab + 1));
        std::vector<std::uint64_t>& trace = traces[line.substr(0, tab)];
        for (std::uint64_t d; digests >> std::hex >> d;)
            trace.push_back(d);
    }
    return traces;
}

std::vector<std::uint64_t> Digests(const std::vector<Observed>& trace)
{
    std::vector<std::uint64_t> digests;
    for (const Observed& o : trace)
        digests.push_back(o.Value());
    return digests;
}

TEST(Pic14Trace, RunUntilAndStepSeeTheSameRunAsRecorded)
{
    const char* const recordTo = std::getenv("PIC14_RECORD_TRACES");
    const auto recorded = RecordedTraces();
    std::ostringstream record;
    record << "# Digests of the checkpoints of each run of pic14_trace_test.cpp\n";
    std::uint64_t interrupts = 0, lostOverflows = 0, watchdogResets = 0, pinChanges = 0, stopped = 0;
    for (const RunCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<Observed> fast = Trace(c, RunLong);
        const std::vector<Observed> stepped = Trace(c, StepByStep);
        ASSERT_FALSE(fast.empty());
        ASSERT_EQ(fast.size(), stepped.size());
        for (std::size_t i = 0; i < fast.size(); ++i)
            ASSERT_EQ(fast[i], stepped[i]) << "checkpoint " << i;
        const Observed& last = fast.back();
        EXPECT_GT(last.instructions, last.stopped ? 0 : c.length / 4);
        interrupts += last.interrupts;
        lostOverflows += last.lostOverflows;
        watchdogResets += last.watchdogResets;
        stopped += last.stopped;
        for (const Observed& o : fast)
            pinChanges += o.pinChangeCount;
        if (!c.recorded)
            continue;
        if (recordTo) {
            record << c.name << '\t' << std::hex;
            for (const std::uint64_t d : Digests(fast))
                record << ' ' << d;
            record << std::dec << '\n';
            continue;
        }
        const auto it = recorded.find(c.name);
        ASSERT_NE(it, recorded.end()) << "the fixture has no trace of this run";
        EXPECT_EQ(Digests(fast), it->second);
    }
    // Between them the runs go through all that is compared.
    EXPECT_GT(interrupts, 0u);
    EXPECT_GT(lostOverflows, 0u);
    EXPECT_GT(watchdogResets, 0u);
    EXPECT_GT(pinChanges, 0u);
    EXPECT_GT(stopped, 0u);
    if (recordTo)
        std::ofstream(recordTo) << record.str();
}

}  // namespace
}  // namespace fwtest
