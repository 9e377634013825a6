#include "simulator/pic14_sim.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace picsim {
namespace {

// Registers that every bank sees at the same place.
bool InAllBanks(std::uint16_t low)
{
    return low == reg::INDF || low == reg::PCL || low == reg::STATUS || low == reg::FSR || low == reg::PCLATH ||
           low == reg::INTCON;
}

constexpr std::uint8_t kStatusReadOnly = (1 << bit::TO) | (1 << bit::PD);
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// File registers whose reading is not just their byte: INDF reads as 0,
// TMR0 counts on, PCL is the program counter, the ports read their pins.
constexpr bool PlainToRead(std::uint16_t at)
{
    return at > reg::PORTB || at == reg::STATUS || at == reg::FSR;
}

// File registers whose writing does more than store the byte.
constexpr auto kWriteEffects = [] {
    std::array<bool, 512> effects{};
    for (const std::uint16_t at :
         {reg::INDF, reg::TMR0, reg::PCL, reg::STATUS, reg::PORTA, reg::PORTB, reg::OPTION_REG, reg::TRISA, reg::TRISB})
        effects[at] = true;
    return effects;
}();

// The timer counts every cycle without the prescaler (rate 1), else every
// `rate` cycles: its first increment comes when the prescaler's count
// reaches the rate, at once when a smaller rate was chosen meanwhile.
std::uint64_t CyclesToIncrement(std::uint64_t rate, std::uint32_t prescaler)
{
    return rate == 1 || prescaler + 1 >= rate ? 1 : rate - prescaler;
}

// The timer's increments in `cycles` cycles of counting; the prescaler's
// count is updated (it belongs to the watchdog at rate 1).
std::uint64_t TimerIncrements(std::uint64_t cycles, std::uint32_t rate, std::uint32_t& prescaler)
{
    if (rate == 1)
        return cycles;
    const std::uint64_t first = CyclesToIncrement(rate, prescaler);
    if (cycles < first) {
        prescaler += static_cast<std::uint32_t>(cycles);
        return 0;
    }
    prescaler = static_cast<std::uint32_t>((cycles - first) % rate);
    return 1 + (cycles - first) / rate;
}

}  // namespace

Pic14::Pic14(const ProgramWords& image, Chip chip, std::uint8_t ramFill, TimerTiming timing)
    : m_program(chip == Chip::Pic16F84 ? 1024 : 2048, Decode(0x3FFF)), m_addressMask(m_program.size() - 1),
      m_executions(m_program.size(), 0), m_chip(chip), m_timing(timing)
{
    for (const auto& [address, word] : image) {
        if (address >= 0x2000)
            continue;  // configuration, ID and EEPROM data
        if (address >= m_program.size())
            throw std::runtime_error("program word beyond the chip's memory");
        m_program[address] = Decode(word);
    }
    for (std::uint16_t address = 0; address < m_files.size(); ++address)
        m_files[address] = Map(address);
    const auto config = image.find(kConfigWordAddress);
    m_watchdogEnabled = ((config == image.end() ? 0x3FFF : config->second) & 0x0004) != 0;
    m_ram.fill(ramFill);
    PowerOnReset();
}

void Pic14::PowerOnReset()
{
    m_ram[reg::STATUS] = (1 << bit::TO) | (1 << bit::PD);
    m_ram[reg::INTCON] = 0;
    ResetCommon();
}

void Pic14::WatchdogReset()
{
    ++m_watchdogResets;
    m_ram[reg::STATUS] = static_cast<std::uint8_t>((m_ram[reg::STATUS] & 0x07) | (1 << bit::PD));
    m_ram[reg::INTCON] &= 0x01;
    ResetCommon();
}

// What every kind of reset does alike: registers that return to their reset
// value, the program counter, the stack, the timers' counters.
void Pic14::ResetCommon()
{
    m_ram[reg::PCLATH] = 0;
    m_ram[reg::OPTION_REG] = 0xFF;
    m_ram[reg::TRISA] = 0xFF;
    m_ram[reg::TRISB] = 0xFF;
    m_pc = 0;
    m_stackPointer = m_stackDepth = 0;
    m_watchdog = m_prescaler = 0;
    m_inInterrupt = false;
    LogPins();
    m_countersAt = m_cycles;
    PlanNextEvent();
}

std::uint16_t Pic14::Map(std::uint16_t address) const
{
    const std::uint16_t low = address & 0x7F;
    std::uint16_t bank = (address >> 7) & (m_chip == Chip::Pic16F84 ? 1 : 3);
    if (InAllBanks(low))
        return low;
    if (low == reg::TMR0 || low == reg::PORTB)
        bank &= 1;  // banks 2, 3 mirror 0, 1
    if (m_chip == Chip::Pic16F84 && low >= 0x0C && low <= 0x4F)
        return low;
    if (m_chip == Chip::Pic16F628 && low >= 0x70)
        return low;
    return static_cast<std::uint16_t>((bank << 7) | low);
}

// The file register that an instruction's 7-bit operand means: through FSR
// and IRP for INDF, in the bank that RP1:RP0 select otherwise.
[[gnu::always_inline]] inline std::uint16_t Pic14::Resolve(std::uint8_t f) const
{
    const std::uint8_t status = m_ram[reg::STATUS];
    if (f == reg::INDF)
        return m_files[((status & (1 << bit::IRP)) << 1) | m_ram[reg::FSR]];
    return m_files[((status & (3 << bit::RP0)) << 2) | f];
}

std::uint8_t Pic14::File(std::uint16_t address) const
{
    return ReadAt(Map(address));
}

// A file register by its place in m_ram, as a read sees it.
std::uint8_t Pic14::ReadAt(std::uint16_t at) const
{
    switch (at) {
    case reg::PORTA:
        return ReadPort(Port::A);
    case reg::PORTB:
        return ReadPort(Port::B);
    case reg::PCL:
        return static_cast<std::uint8_t>(m_pc);
    case reg::TMR0:
        return CountersNow().timer;
    default:
        return m_ram[at];
    }
}

std::uint8_t Pic14::ReadPort(Port port) const
{
    const int i = static_cast<int>(port);
    const std::uint8_t tris = m_ram[i == 0 ? reg::TRISA : reg::TRISB];
    const std::uint8_t latch = m_ram[i == 0 ? reg::PORTA : reg::PORTB];
    return static_cast<std::uint8_t>((latch & ~tris) | (m_inputs[i] & tris));
}

[[gnu::always_inline]] inline std::uint8_t Pic14::ReadF(std::uint8_t f) const
{
    const std::uint16_t at = Resolve(f);
    if (PlainToRead(at))
        return m_ram[at];
    return at == reg::INDF ? 0 : ReadAt(at);
}

[[gnu::always_inline]] inline void Pic14::WriteF(std::uint8_t f, std::uint8_t value)
{
    const std::uint16_t at = Resolve(f);
    if (kWriteEffects[at])
        WriteSpecial(at, value);
    else
        m_ram[at] = value;
}

void Pic14::WriteSpecial(std::uint16_t at, std::uint8_t value)
{
    switch (at) {
    case reg::INDF:
        return;
    case reg::PCL:
        m_ram[reg::PCL] = value;
        m_pc = static_cast<std::uint16_t>(((m_ram[reg::PCLATH] << 8) | value) & 0x1FFF);
        Advance(1);  // the pipeline refills
        return;
    case reg::STATUS:
        m_ram[at] = static_cast<std::uint8_t>((value & ~kStatusReadOnly) | (m_ram[at] & kStatusReadOnly));
        return;
    case reg::TMR0:
        SyncCounters();
        m_ram[at] = value;
        m_timerInhibit = 1 + m_timing.holdAfterWrite;  // this cycle and the hold after it
        if (!(m_ram[reg::OPTION_REG] & (1 << bit::PSA)))
            m_prescaler = 0;
        PlanNextEvent();
        return;
    case reg::OPTION_REG:
        SyncCounters();
        m_ram[at] = value;
        PlanNextEvent();
        return;
    default:  // the ports and their TRIS registers
        m_ram[at] = value;
        LogPins();
    }
}

void Pic14::SetInput(Port port, int bitNumber, bool level)
{
    std::uint8_t& inputs = m_inputs[static_cast<int>(port)];
    inputs = static_cast<std::uint8_t>(level ? inputs | (1 << bitNumber) : inputs & ~(1 << bitNumber));
    LogPins();
}

bool Pic14::Pin(Port port, int bitNumber) const
{
    return (ReadPort(port) >> bitNumber) & 1;
}

void Pic14::LogPins()
{
    for (Port port : {Port::A, Port::B}) {
        const int i = static_cast<int>(port);
        const std::uint8_t now = ReadPort(port);
        const std::uint8_t outputs = static_cast<std::uint8_t>(~m_ram[i == 0 ? reg::TRISA : reg::TRISB]);
        const std::uint8_t changed = static_cast<std::uint8_t>((now ^ m_pinLevels[i]) & outputs);
        for (int b = 0; changed >> b; ++b) {
            if (!(changed & (1 << b)))
                continue;
            if (m_pinChanges.size() < m_pinChangeLimit)
                m_pinChanges.push_back({m_cycles, port, b, ((now >> b) & 1) != 0});
            ++m_pinChangeCount;
        }
        m_pinLevels[i] = now;
    }
}

void Pic14::ForgetPinChanges()
{
    m_pinChanges.clear();
    m_pinChangeCount = 0;
}

[[gnu::always_inline]] inline void Pic14::SetFlag(int bitNumber, bool on)
{
    std::uint8_t& status = m_ram[reg::STATUS];
    status = static_cast<std::uint8_t>(on ? status | (1 << bitNumber) : status & ~(1 << bitNumber));
}

[[gnu::always_inline]] inline bool Pic14::Flag(int bitNumber) const
{
    return (m_ram[reg::STATUS] >> bitNumber) & 1;
}

[[gnu::always_inline]] inline void Pic14::Push(std::uint16_t address)
{
    m_stack[m_stackPointer] = address;
    m_stackPointer = (m_stackPointer + 1) % 8;
    m_maxStackDepth = std::max(m_maxStackDepth, ++m_stackDepth);
}

[[gnu::always_inline]] inline std::uint16_t Pic14::Pop()
{
    m_stackPointer = (m_stackPointer + 7) % 8;
    --m_stackDepth;
    return m_stack[m_stackPointer];
}

[[gnu::always_inline]] inline void Pic14::Jump(std::uint16_t target11)
{
    m_pc = static_cast<std::uint16_t>(((m_ram[reg::PCLATH] & 0x18) << 8) | (target11 & 0x7FF));
}

void Pic14::ClearWatchdog()
{
    SyncCounters();
    m_watchdog = 0;
    if (m_ram[reg::OPTION_REG] & (1 << bit::PSA))
        m_prescaler = 0;
    SetFlag(bit::TO, true);
    SetFlag(bit::PD, true);
    PlanNextEvent();
}

// Whether TMR0 counts instruction cycles: not while the chip sleeps, and not
// from RA4/T0CKI, whose edges are not simulated.
bool Pic14::TimerCounts() const
{
    return !m_sleeping && !(m_ram[reg::OPTION_REG] & (1 << bit::T0CS));
}

// Cycles per timer increment: 1, or the prescaler's rate where it is assigned to the timer.
std::uint32_t Pic14::TimerRate() const
{
    const std::uint8_t option = m_ram[reg::OPTION_REG];
    return (option & (1 << bit::PSA)) ? 1 : 2u << (option & 7);
}

std::uint64_t Pic14::WatchdogPeriod() const
{
    const std::uint8_t option = m_ram[reg::OPTION_REG];
    return kWatchdogCycles * ((option & (1 << bit::PSA)) ? (1u << (option & 7)) : 1);
}

// The counters at the current cycle: those of m_countersAt, counted on
// through cycles in which no event falls.
Pic14::Counters Pic14::CountersNow() const
{
    Counters now{m_ram[reg::TMR0], m_timerInhibit, m_prescaler, m_watchdog};
    std::uint64_t cycles = m_cycles - m_countersAt;
    if (m_watchdogEnabled)
        now.watchdog += cycles;
    if (!TimerCounts())
        return now;
    const auto held = static_cast<int>(std::min<std::uint64_t>(cycles, static_cast<std::uint64_t>(now.timerInhibit)));
    now.timerInhibit -= held;
    cycles -= static_cast<std::uint64_t>(held);
    now.timer = static_cast<std::uint8_t>(now.timer + TimerIncrements(cycles, TimerRate(), now.prescaler));
    return now;
}

void Pic14::SyncCounters()
{
    const Counters now = CountersNow();
    m_ram[reg::TMR0] = now.timer;
    m_timerInhibit = now.timerInhibit;
    m_prescaler = now.prescaler;
    m_watchdog = now.watchdog;
    m_countersAt = m_cycles;
}

// The first cycle after m_countersAt in which the timer overflows or the
// watchdog times out.
void Pic14::PlanNextEvent()
{
    m_nextEvent = kNever;
    if (m_watchdogEnabled) {
        const std::uint64_t period = WatchdogPeriod();
        m_nextEvent = m_countersAt + (m_watchdog + 1 >= period ? 1 : period - m_watchdog);
    }
    if (!TimerCounts())
        return;
    const std::uint32_t rate = TimerRate();
    const std::uint64_t increments = 256 - m_ram[reg::TMR0];
    const std::uint64_t overflow = m_countersAt + static_cast<std::uint64_t>(m_timerInhibit) +
                                   CyclesToIncrement(rate, m_prescaler) + (increments - 1) * rate;
    m_nextEvent = std::min(m_nextEvent, overflow);
}

void Pic14::TickTimer0()
{
    const std::uint8_t option = m_ram[reg::OPTION_REG];
    if (option & (1 << bit::T0CS))
        return;  // counting RA4/T0CKI edges is not simulated
    if (m_timerInhibit > 0) {
        --m_timerInhibit;
        return;
    }
    if (!(option & (1 << bit::PSA))) {
        if (++m_prescaler < TimerRate())
            return;
        m_prescaler = 0;
    }
    if (++m_ram[reg::TMR0] != 0)
        return;
    const std::uint8_t intcon = m_ram[reg::INTCON];
    if ((intcon & (1 << bit::T0IF)) && ((intcon & (1 << bit::GIE)) || m_inInterrupt))
        ++m_lostOverflows;
    m_ram[reg::INTCON] |= 1 << bit::T0IF;
}

// Cycles in which no event falls only move the cycle counter; the request
// of an interrupt stays what it is through them.
[[gnu::always_inline]] inline void Pic14::Advance(int cycles)
{
    const std::uint64_t first = m_cycles + 1;
    m_cycles += static_cast<std::uint64_t>(cycles);
    if (m_cycles < m_nextEvent) {
        if (!InterruptRequested())
            m_requestSince = 0;
        else if (m_requestSince == 0)
            m_requestSince = first;
        return;
    }
    m_cycles = first - 1;
    SyncCounters();
    AdvanceCycleByCycle(cycles);
    m_countersAt = m_cycles;
    PlanNextEvent();
}

void Pic14::AdvanceCycleByCycle(int cycles)
{
    for (int i = 0; i < cycles; ++i) {
        ++m_cycles;
        if (!m_sleeping)
            TickTimer0();
        if (!InterruptRequested())
            m_requestSince = 0;
        else if (m_requestSince == 0)
            m_requestSince = m_cycles;
        if (!m_watchdogEnabled || ++m_watchdog < WatchdogPeriod())
            continue;
        m_watchdog = 0;
        if (m_sleeping) {
            m_sleeping = false;
            SetFlag(bit::TO, false);
        } else {
            WatchdogReset();
        }
    }
}

[[gnu::always_inline]] inline bool Pic14::InterruptRequested() const
{
    constexpr std::uint8_t kRequest = (1 << bit::GIE) | (1 << bit::T0IE) | (1 << bit::T0IF);
    return (m_ram[reg::INTCON] & kRequest) == kRequest;
}

// The data sheets' interrupt timing: the instruction in the cycle where the
// request is first seen still runs, then two dummy cycles (the forced call),
// and the vector's instruction starts three cycles after the request, the
// same for one- and two-cycle instructions (or m_timing's latency).
void Pic14::TakeInterrupt()
{
    const std::uint64_t vectorAt = m_requestSince + static_cast<std::uint64_t>(m_timing.interruptLatency);
    Push(m_pc);
    m_ram[reg::INTCON] &= static_cast<std::uint8_t>(~(1 << bit::GIE));
    m_pc = 4;
    m_inInterrupt = true;
    m_interruptStart = m_cycles;
    if (onInterrupt)
        onInterrupt(m_interrupts);
    ++m_interrupts;
    Advance(vectorAt > m_cycles ? static_cast<int>(vectorAt - m_cycles) : 1);
}

[[gnu::always_inline]] inline void Pic14::Execute(const Instruction& in)
{
    const std::uint8_t f = in.word & 0x7F;
    const std::uint8_t k = in.word & 0xFF;
    int cycles = 1;
    // Result of a byte-oriented operation, to W or to the file register.
    auto store = [&](unsigned value) {
        if (in.word & 0x80)
            WriteF(f, static_cast<std::uint8_t>(value));
        else
            m_w = static_cast<std::uint8_t>(value);
    };
    auto setZ = [&](unsigned value) { SetFlag(bit::Z, (value & 0xFF) == 0); };
    auto add = [&](unsigned a, unsigned w) {
        SetFlag(bit::C, a + w > 0xFF);
        SetFlag(bit::DC, (a & 0xF) + (w & 0xF) > 0xF);
        setZ(a + w);
        return (a + w) & 0xFF;
    };
    auto sub = [&](unsigned a, unsigned w) {  // a - w; C and DC mean "no borrow"
        SetFlag(bit::C, a >= w);
        SetFlag(bit::DC, (a & 0xF) >= (w & 0xF));
        setZ(a - w);
        return (a - w) & 0xFF;
    };
    auto skipIf = [&](bool condition) {
        if (!condition)
            return;
        m_pc = static_cast<std::uint16_t>((m_pc + 1) & 0x1FFF);
        cycles = 2;
    };
    auto returnTo = [&]() {
        m_pc = Pop();
        cycles = 2;
    };
    switch (in.op) {
    case Op::ADDWF:
        store(add(ReadF(f), m_w));
        break;
    case Op::SUBWF:
        store(sub(ReadF(f), m_w));
        break;
    case Op::ANDWF: {
        const unsigned v = ReadF(f) & m_w;
        setZ(v);
        store(v);
        break;
    }
    case Op::IORWF: {
        const unsigned v = ReadF(f) | m_w;
        setZ(v);
        store(v);
        break;
    }
    case Op::XORWF: {
        const unsigned v = ReadF(f) ^ m_w;
        setZ(v);
        store(v);
        break;
    }
    case Op::COMF: {
        const unsigned v = ~ReadF(f) & 0xFF;
        setZ(v);
        store(v);
        break;
    }
    case Op::DECF: {
        const unsigned v = (ReadF(f) - 1) & 0xFF;
        setZ(v);
        store(v);
        break;
    }
    case Op::INCF: {
        const unsigned v = (ReadF(f) + 1) & 0xFF;
        setZ(v);
        store(v);
        break;
    }
    case Op::MOVF: {
        const unsigned v = ReadF(f);
        setZ(v);
        store(v);
        break;
    }
    case Op::DECFSZ: {
        const unsigned v = (ReadF(f) - 1) & 0xFF;
        store(v);
        skipIf(v == 0);
        break;
    }
    case Op::INCFSZ: {
        const unsigned v = (ReadF(f) + 1) & 0xFF;
        store(v);
        skipIf(v == 0);
        break;
    }
    case Op::SWAPF: {
        const unsigned v = ReadF(f);
        store(((v << 4) | (v >> 4)) & 0xFF);
        break;
    }
    case Op::RLF: {
        const unsigned v = ReadF(f);
        const unsigned carry = Flag(bit::C);
        SetFlag(bit::C, (v & 0x80) != 0);
        store((v << 1) | carry);
        break;
    }
    case Op::RRF: {
        const unsigned v = ReadF(f);
        const unsigned carry = Flag(bit::C);
        SetFlag(bit::C, (v & 1) != 0);
        store((v >> 1) | (carry << 7));
        break;
    }
    case Op::MOVWF:
        WriteF(f, m_w);
        break;
    case Op::CLRF:
        WriteF(f, 0);
        SetFlag(bit::Z, true);
        break;
    case Op::CLRW:
        m_w = 0;
        SetFlag(bit::Z, true);
        break;
    case Op::NOP:
        break;
    case Op::BCF:
        WriteF(f, static_cast<std::uint8_t>(ReadF(f) & ~in.bitMask));
        break;
    case Op::BSF:
        WriteF(f, static_cast<std::uint8_t>(ReadF(f) | in.bitMask));
        break;
    case Op::BTFSC:
        skipIf(!(ReadF(f) & in.bitMask));
        break;
    case Op::BTFSS:
        skipIf(ReadF(f) & in.bitMask);
        break;
    case Op::MOVLW:
        m_w = k;
        break;
    case Op::ADDLW:
        m_w = static_cast<std::uint8_t>(add(k, m_w));
        break;
    case Op::SUBLW:
        m_w = static_cast<std::uint8_t>(sub(k, m_w));
        break;
    case Op::ANDLW:
        m_w &= k;
        setZ(m_w);
        break;
    case Op::IORLW:
        m_w |= k;
        setZ(m_w);
        break;
    case Op::XORLW:
        m_w ^= k;
        setZ(m_w);
        break;
    case Op::GOTO:
        Jump(in.word);
        cycles = 2;
        break;
    case Op::CALL:
        Push(m_pc);
        Jump(in.word);
        cycles = 2;
        break;
    case Op::RETURN:
        returnTo();
        break;
    case Op::RETLW:
        m_w = k;
        returnTo();
        break;
    case Op::RETFIE:
        returnTo();
        m_ram[reg::INTCON] |= 1 << bit::GIE;
        if (m_inInterrupt) {
            m_inInterrupt = false;
            m_longestInterrupt = std::max(m_longestInterrupt, m_cycles + cycles - m_interruptStart);
        }
        break;
    case Op::CLRWDT:
        ClearWatchdog();
        break;
    case Op::SLEEP:
        ClearWatchdog();
        SetFlag(bit::PD, false);
        m_sleeping = true;
        PlanNextEvent();
        break;
    case Op::Unsupported:
        throw std::runtime_error("unsupported opcode " + std::to_string(in.word));
    }
    Advance(cycles);
}

[[gnu::always_inline]] inline void Pic14::ExecuteNext()
{
    if (m_sleeping) {
        Advance(1);
        return;
    }
    if (InterruptRequested() && m_cycles > m_requestSince) {
        TakeInterrupt();
        return;
    }
    const std::size_t address = m_pc & m_addressMask;
    ++m_executions[address];
    ++m_instructions;
    m_pc = static_cast<std::uint16_t>((m_pc + 1) & 0x1FFF);
    Execute(m_program[address]);
}

void Pic14::Step()
{
    ExecuteNext();
}

void Pic14::RunUntil(std::uint64_t cycle)
{
    while (m_cycles < cycle)
        ExecuteNext();
}

}  // namespace picsim
