#pragma once
// Instruction-set simulator of the PIC16F84 / PIC16F628 14-bit core, as much of
// it as the ignition firmware touches: the 35 instructions, banked and indirect
// file registers, PCL/PCLATH, the 8-level stack, TMR0 with its prescaler, the
// TMR0 interrupt, the watchdog timer, and ports A and B with their TRIS
// registers. The clock is 4 MHz, so one instruction cycle is 1 us. Runs the
// words of an assembled HEX image, deterministically.
//
// Each program word is decoded once, when the image is loaded, together with
// how its file register is reached. The timer and the watchdog count in whole
// runs of cycles: between two of their events (an overflow, a watchdog
// time-out) only the cycle counter moves, and their registers are brought up
// to date where an instruction touches them. Between such events, and while
// no interrupt is requested, the run loop looks at nothing but the next
// instruction.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "simulator/intel_hex.h"
#include "simulator/pic14_decode.h"

namespace picsim {

enum class Chip { Pic16F84, Pic16F628 };

enum class Port { A = 0, B = 1 };

// An output pin that changed level, at the cycle of the instruction that did it.
struct PinChange {
    std::uint64_t cycle;
    Port port;
    int bit;
    bool level;
};

// Register addresses as the data sheets give them.
namespace reg {
constexpr std::uint16_t INDF = 0x00, TMR0 = 0x01, PCL = 0x02, STATUS = 0x03, FSR = 0x04, PORTA = 0x05, PORTB = 0x06,
                        PCLATH = 0x0A, INTCON = 0x0B, OPTION_REG = 0x81, TRISA = 0x85, TRISB = 0x86;
}
namespace bit {
constexpr int C = 0, DC = 1, Z = 2, PD = 3, TO = 4, RP0 = 5, RP1 = 6, IRP = 7;
constexpr int T0IF = 2, T0IE = 5, GIE = 7;
constexpr int PSA = 3, T0CS = 5;
}

// How the timer and its interrupt are timed. As the data sheets are read
// here, a write to TMR0 holds the increment for the two cycles after the
// write, and the interrupt vector's instruction starts three cycles after the
// request; gpsim holds the timer one cycle and reaches the vector after two.
// The firmware's tick is 60 cycles by the first, 59 by the second: its
// reload adds to the timer and so keeps the cycles the interrupt took to start.
struct TimerTiming {
    int holdAfterWrite = 2;
    int interruptLatency = 3;

    bool operator==(const TimerTiming&) const = default;
};
inline constexpr TimerTiming kDataSheetTiming{2, 3};
inline constexpr TimerTiming kGpsimTiming{1, 2};

class Pic14 {
public:
    static constexpr std::uint64_t kCyclesPerSecond = 1'000'000;
    // Nominal watchdog period without postscaler.
    static constexpr std::uint64_t kWatchdogCycles = 18'000;

    // ramFill is what the data memory holds at power-up (the chip leaves it
    // undefined). The watchdog runs when the image's configuration word
    // enables it.
    Pic14(const ProgramWords& image, Chip chip, std::uint8_t ramFill = 0, TimerTiming timing = kDataSheetTiming);

    // Executes one instruction, or the two cycles of an interrupt's call to
    // the interrupt vector (or a cycle of sleep).
    void Step() { RunUntil(m_cycles + 1); }
    void RunUntil(std::uint64_t cycle);
    void RunFor(std::uint64_t cycles) { RunUntil(m_cycles + cycles); }

    // Level that the outside world drives onto a pin; read where TRIS makes
    // the pin an input. Pins start high (nothing connected pulls them down).
    void SetInput(Port port, int bitNumber, bool level);
    // Level on a pin: the latch for an output, the driven level for an input.
    bool Pin(Port port, int bitNumber) const;

    // File register by data-sheet address (bank bits included), no side effects.
    std::uint8_t File(std::uint16_t address) const;
    std::uint8_t W() const { return m_w; }
    std::uint16_t Pc() const { return m_pc; }
    std::uint64_t Cycles() const { return m_cycles; }
    std::uint64_t Instructions() const { return m_instructions; }

    // Called when an interrupt is taken, before the handler's first
    // instruction; the argument counts the interrupts from 0.
    std::function<void(std::uint64_t)> onInterrupt;

    // The output changes since power-up or since the last ForgetPinChanges().
    // Beyond the limit (none unless set) changes are only counted.
    const std::vector<PinChange>& PinChanges() const { return m_pinChanges; }
    std::uint64_t PinChangeCount() const { return m_pinChangeCount; }
    void LimitPinChanges(std::size_t limit) { m_pinChangeLimit = limit; }
    void ForgetPinChanges();
    std::uint64_t InterruptCount() const { return m_interrupts; }
    // Longest interrupt so far, from its call to the vector to the end of retfie.
    std::uint64_t LongestInterrupt() const { return m_longestInterrupt; }
    // TMR0 overflows that found T0IF still set while ticks were being taken
    // (interrupts enabled, or inside the handler): ticks the firmware lost.
    // With interrupts switched off on purpose the flag just waits.
    std::uint64_t LostOverflows() const { return m_lostOverflows; }
    std::uint64_t WatchdogResets() const { return m_watchdogResets; }
    int MaxStackDepth() const { return m_maxStackDepth; }
    // How often the instruction at a program address has been executed.
    std::uint64_t Executions(std::uint16_t address) const { return m_program.at(address).executions; }

private:
    // The timer's and the watchdog's counters at some cycle.
    struct Counters {
        std::uint8_t timer = 0;
        int timerInhibit = 0;
        std::uint32_t prescaler = 0;
        std::uint64_t watchdog = 0;
    };

    // How the run loop reaches the file register of an instruction's 7-bit
    // address, the same in every bank.
    enum class Access : std::uint8_t {
        Plain,      // reading and writing are the byte in m_ram
        ReadPlain,  // reading is; writing goes through WriteF (STATUS, INTCON)
        Port,       // reading gives a port's pins or the byte; writing goes through WriteF
        General,    // both go through ReadF and WriteF (INDF, TMR0, PCL)
    };
    // A program word as the run loop takes it, and how often it ran. The
    // handler is the entry of RunUntil's dispatch table: the operation, taken
    // the general way where what it reads or writes of its file register is
    // not just the byte in m_ram.
    struct Loaded {
        Instruction in;
        Access access = Access::General;
        std::uint8_t f = 0;  // the file register's 7-bit address
        std::uint8_t handler = 0;
        std::uint64_t executions = 0;
    };

    // What the run loop keeps in locals, where the stores into m_ram cannot
    // make the compiler read it again: the registers that every instruction
    // moves, the bank that RP1:RP0 select (as its rows of m_files), and the
    // cycle at which the loop must look beyond the next instruction (the end
    // of the run or the timers' next event, or at once when the chip is not
    // calm).
    struct Hot {
        std::uint16_t pc = 0;
        std::uint8_t w = 0;
        std::uint64_t cycles = 0;
        std::uint64_t until = 0;
        std::uint64_t bound = 0;
        const std::uint16_t* bank = nullptr;
    };

    std::uint16_t Map(std::uint16_t address) const;
    Access AccessOf(std::uint8_t f) const;
    std::uint16_t Resolve(std::uint8_t f) const;
    std::uint8_t ReadF(std::uint8_t f) const;
    std::uint8_t ReadAt(std::uint16_t at) const;
    void WriteF(std::uint8_t f, std::uint8_t value);
    void WriteSpecial(std::uint16_t at, std::uint8_t value);
    std::uint8_t ReadPort(Port port) const;
    bool Calm() const;
    std::uint64_t Bound(std::uint64_t until) const;
    void Save(const Hot& hot);
    void Load(Hot& hot) const;
    unsigned ReadOperand(const Hot& hot, const Loaded& loaded);
    void WriteOperand(Hot& hot, const Loaded& loaded, unsigned value);
    template <bool plain, Op op>
    int Execute(Hot& hot, const Loaded& loaded);
    bool InterruptRequested() const;
    void TakeInterrupt();
    void Advance(int cycles);
    void Advanced(int cycles);
    void AdvanceCycleByCycle(int cycles);
    void TickTimer0();
    bool TimerCounts() const;
    std::uint32_t TimerRate() const;
    std::uint64_t WatchdogPeriod() const;
    Counters CountersNow() const;
    void SyncCounters();
    void PlanNextEvent();
    void Push(std::uint16_t address);
    std::uint16_t Pop();
    std::uint16_t JumpTarget(std::uint16_t target11) const;
    void SetFlag(int bitNumber, bool on);
    bool Flag(int bitNumber) const;
    void PowerOnReset();
    void WatchdogReset();
    void ResetCommon();
    void ClearWatchdog();
    void LogPins();

    std::vector<Loaded> m_program;
    std::size_t m_addressMask;
    // File register of every data-sheet address (two bank bits, seven address bits).
    std::array<std::uint16_t, 512> m_files{};
    Chip m_chip;
    TimerTiming m_timing;
    bool m_watchdogEnabled;
    std::array<std::uint8_t, 512> m_ram{};
    std::array<std::uint8_t, 2> m_inputs{0xFF, 0xFF};
    std::array<std::uint8_t, 2> m_pinLevels{};
    std::array<std::uint16_t, 8> m_stack{};
    int m_stackPointer = 0;
    int m_stackDepth = 0;
    int m_maxStackDepth = 0;
    std::uint8_t m_w = 0;
    std::uint16_t m_pc = 0;
    std::uint64_t m_cycles = 0;
    std::uint64_t m_instructions = 0;
    int m_timerInhibit = 0;
    // TMR0, its inhibit and prescaler and the watchdog's count hold at this
    // cycle; until m_nextEvent they only count on.
    std::uint64_t m_countersAt = 0;
    std::uint64_t m_nextEvent = std::numeric_limits<std::uint64_t>::max();
    // First cycle at whose start the timer interrupt was requested (enabled
    // and flagged); 0 while none is requested.
    std::uint64_t m_requestSince = 0;
    std::uint32_t m_prescaler = 0;
    std::uint64_t m_watchdog = 0;
    bool m_sleeping = false;
    bool m_inInterrupt = false;
    std::uint64_t m_interruptStart = 0;
    std::uint64_t m_interrupts = 0;
    std::uint64_t m_longestInterrupt = 0;
    std::uint64_t m_lostOverflows = 0;
    std::uint64_t m_watchdogResets = 0;
    std::vector<PinChange> m_pinChanges;
    std::uint64_t m_pinChangeCount = 0;
    std::size_t m_pinChangeLimit = std::numeric_limits<std::size_t>::max();
};

}  // namespace picsim
