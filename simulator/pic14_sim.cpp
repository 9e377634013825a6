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

// Whether an instruction has a file register operand, and whether it writes
// it: the bit operations that change a bit, the byte operations whose
// destination bit says so.
bool UsesFile(Op op)
{
    switch (op) {
    case Op::ADDWF:
    case Op::ANDWF:
    case Op::CLRF:
    case Op::COMF:
    case Op::DECF:
    case Op::DECFSZ:
    case Op::INCF:
    case Op::INCFSZ:
    case Op::IORWF:
    case Op::MOVF:
    case Op::MOVWF:
    case Op::RLF:
    case Op::RRF:
    case Op::SUBWF:
    case Op::SWAPF:
    case Op::XORWF:
    case Op::BCF:
    case Op::BSF:
    case Op::BTFSC:
    case Op::BTFSS:
        return true;
    default:
        return false;
    }
}

bool WritesFile(const Instruction& in)
{
    if (in.op == Op::BCF || in.op == Op::BSF)
        return true;
    return UsesFile(in.op) && in.op != Op::BTFSC && in.op != Op::BTFSS && (in.word & 0x80);
}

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

// Every operation in the order of Op, for the dispatch table of RunUntil.
// clang-format off
#define PIC14_OPERATIONS(X)                                                                                    \
    X(ADDWF) X(ANDWF) X(CLRF) X(CLRW) X(COMF) X(DECF) X(DECFSZ) X(INCF) X(INCFSZ) X(IORWF) X(MOVF) X(MOVWF)   \
    X(NOP) X(RLF) X(RRF) X(SUBWF) X(SWAPF) X(XORWF) X(BCF) X(BSF) X(BTFSC) X(BTFSS) X(ADDLW) X(ANDLW) X(CALL) \
    X(CLRWDT) X(GOTO) X(IORLW) X(MOVLW) X(RETFIE) X(RETLW) X(RETURN) X(SLEEP) X(SUBLW) X(XORLW) X(Unsupported)
// clang-format on

#define PIC14_OPERATION(name) Op::name,
constexpr Op kOperationOrder[] = {PIC14_OPERATIONS(PIC14_OPERATION)};
#undef PIC14_OPERATION
constexpr int kOperations = static_cast<int>(std::size(kOperationOrder));

constexpr bool InTheOrderOfOp()
{
    for (int i = 0; i < kOperations; ++i)
        if (static_cast<int>(kOperationOrder[i]) != i)
            return false;
    return kOperationOrder[kOperations - 1] == Op::Unsupported;
}
static_assert(InTheOrderOfOp());

}  // namespace

Pic14::Pic14(const ProgramWords& image, Chip chip, std::uint8_t ramFill, TimerTiming timing)
    : m_program(chip == Chip::Pic16F84 ? 1024 : 2048), m_addressMask(m_program.size() - 1), m_chip(chip),
      m_timing(timing)
{
    for (std::uint16_t address = 0; address < m_files.size(); ++address)
        m_files[address] = Map(address);
    auto load = [this](std::uint16_t word) {
        Loaded loaded{Decode(word), AccessOf(word & 0x7F)};
        loaded.f = word & 0x7F;
        const bool plain = !UsesFile(loaded.in.op) || loaded.access == Access::Plain ||
                           (loaded.access == Access::ReadPlain && !WritesFile(loaded.in));
        loaded.handler = static_cast<std::uint8_t>(static_cast<int>(loaded.in.op) + (plain ? 0 : kOperations));
        return loaded;
    };
    std::fill(m_program.begin(), m_program.end(), load(0x3FFF));
    for (const auto& [address, word] : image) {
        if (address >= 0x2000)
            continue;  // configuration, ID and EEPROM data
        if (address >= m_program.size())
            throw std::runtime_error("program word beyond the chip's memory");
        m_program[address] = load(word);
    }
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

// INTCON does not count as plain to write: a write may raise the interrupt
// request, which the run loop then has to see.
Pic14::Access Pic14::AccessOf(std::uint8_t f) const
{
    bool readPlain = true, readPort = true, writePlain = true;
    for (std::uint16_t bank = 0; bank < 4; ++bank) {
        const std::uint16_t at = m_files[(bank << 7) | f];
        readPlain = readPlain && PlainToRead(at);
        readPort = readPort && (PlainToRead(at) || at == reg::PORTA || at == reg::PORTB);
        writePlain = writePlain && !kWriteEffects[at] && at != reg::INTCON;
    }
    if (readPlain)
        return writePlain ? Access::Plain : Access::ReadPlain;
    return readPort ? Access::Port : Access::General;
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

[[gnu::always_inline]] inline std::uint16_t Pic14::JumpTarget(std::uint16_t target11) const
{
    return static_cast<std::uint16_t>(((m_ram[reg::PCLATH] & 0x18) << 8) | (target11 & 0x7FF));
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

void Pic14::Advance(int cycles)
{
    m_cycles += static_cast<std::uint64_t>(cycles);
    Advanced(cycles);
}

// The end of `cycles` cycles that m_cycles has already counted. Cycles in
// which no event falls only move the cycle counter; the request of an
// interrupt stays what it is through them.
void Pic14::Advanced(int cycles)
{
    const std::uint64_t first = m_cycles - static_cast<std::uint64_t>(cycles) + 1;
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

// Nothing for the next instruction boundary to do: the chip is awake and no
// interrupt is requested, nor is a request's first cycle left over from
// before a reset. While it stays so, the request need not be looked at
// again until INTCON changes.
bool Pic14::Calm() const
{
    return !m_sleeping && m_requestSince == 0 && !InterruptRequested();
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

[[gnu::always_inline]] inline std::uint64_t Pic14::Bound(std::uint64_t until) const
{
    return Calm() ? std::min(until, m_nextEvent) : 0;
}

[[gnu::always_inline]] inline void Pic14::Save(const Hot& hot)
{
    m_pc = hot.pc;
    m_w = hot.w;
    m_cycles = hot.cycles;
}

[[gnu::always_inline]] inline void Pic14::Load(Hot& hot) const
{
    hot.pc = m_pc;
    hot.w = m_w;
    hot.cycles = m_cycles;
    hot.bank = &m_files[(m_ram[reg::STATUS] & (3 << bit::RP0)) << 2];
    hot.bound = Bound(hot.until);
}

[[gnu::always_inline]] inline unsigned Pic14::ReadOperand(const Hot& hot, const Loaded& loaded)
{
    const std::uint8_t f = loaded.f;
    switch (loaded.access) {
    case Access::Plain:
    case Access::ReadPlain:
        return m_ram[hot.bank[f]];
    case Access::Port: {
        const std::uint16_t at = hot.bank[f];
        return PlainToRead(at) ? m_ram[at] : ReadPort(at == reg::PORTA ? Port::A : Port::B);
    }
    case Access::General:
        break;
    }
    Save(hot);  // PCL reads the program counter, TMR0 counts to the cycle
    return ReadF(f);
}

// WriteF, but for INDF and PCL without the members that the loop holds: the
// other registers with effects need only the cycle.
[[gnu::always_inline]] inline void Pic14::WriteOperand(Hot& hot, const Loaded& loaded, unsigned value)
{
    const std::uint8_t f = loaded.f;
    const std::uint16_t at = hot.bank[f];
    const auto byte = static_cast<std::uint8_t>(value);
    if (loaded.access == Access::Plain || (!kWriteEffects[at] && at != reg::INTCON)) {
        m_ram[at] = byte;
        return;
    }
    if (at == reg::INTCON) {
        m_ram[at] = byte;
        if (InterruptRequested())
            hot.bound = 0;
        return;
    }
    if (at == reg::INDF || at == reg::PCL) {
        Save(hot);
        WriteF(f, byte);
        Load(hot);
        return;
    }
    m_cycles = hot.cycles;
    WriteSpecial(at, byte);
    hot.bank = &m_files[(m_ram[reg::STATUS] & (3 << bit::RP0)) << 2];
    hot.bound = Bound(hot.until);
}

// What an instruction does after its fetch; returns the cycles it took. With
// `plain`, its file register (where it has one) is the byte in m_ram as far
// as the instruction reads or writes it, and the general way is left out.
template <bool plain, Op op>
[[gnu::always_inline]] inline int Pic14::Execute(Hot& hot, const Loaded& loaded)
{
    const Instruction& in = loaded.in;
    const std::uint8_t k = in.word & 0xFF;
    int taken = 1;                                // cycles
    const std::uint16_t at = hot.bank[loaded.f];  // where it is the byte in m_ram
    auto read = [&] [[gnu::always_inline]] () -> unsigned { return plain ? m_ram[at] : ReadOperand(hot, loaded); };
    auto write = [&] [[gnu::always_inline]] (unsigned value) {
        if (plain)
            m_ram[at] = static_cast<std::uint8_t>(value);
        else
            WriteOperand(hot, loaded, value);
    };
    // Result of a byte-oriented operation, to W or to the file register.
    auto store = [&] [[gnu::always_inline]] (unsigned value) {
        if (!(in.word & 0x80))
            hot.w = static_cast<std::uint8_t>(value);
        else if (plain)
            m_ram[at] = static_cast<std::uint8_t>(value);
        else
            WriteOperand(hot, loaded, value);
    };
    auto setZ = [this] [[gnu::always_inline]] (unsigned value) { SetFlag(bit::Z, (value & 0xFF) == 0); };
    auto add = [this] [[gnu::always_inline]] (unsigned a, unsigned b) {
        SetFlag(bit::C, a + b > 0xFF);
        SetFlag(bit::DC, (a & 0xF) + (b & 0xF) > 0xF);
        SetFlag(bit::Z, ((a + b) & 0xFF) == 0);
        return (a + b) & 0xFF;
    };
    auto sub = [this] [[gnu::always_inline]] (unsigned a, unsigned b) {  // a - b; C and DC mean "no borrow"
        SetFlag(bit::C, a >= b);
        SetFlag(bit::DC, (a & 0xF) >= (b & 0xF));
        SetFlag(bit::Z, ((a - b) & 0xFF) == 0);
        return (a - b) & 0xFF;
    };
    auto skipIf = [&] [[gnu::always_inline]] (bool condition) {
        if (!condition)
            return;
        hot.pc = static_cast<std::uint16_t>((hot.pc + 1) & 0x1FFF);
        taken = 2;
    };
    auto returnTo = [&] [[gnu::always_inline]] {
        hot.pc = Pop();
        taken = 2;
    };
    switch (op) {
    case Op::ADDWF:
        store(add(read(), hot.w));
        break;
    case Op::SUBWF:
        store(sub(read(), hot.w));
        break;
    case Op::ANDWF: {
        const unsigned v = read() & hot.w;
        setZ(v);
        store(v);
        break;
    }
    case Op::IORWF: {
        const unsigned v = read() | hot.w;
        setZ(v);
        store(v);
        break;
    }
    case Op::XORWF: {
        const unsigned v = read() ^ hot.w;
        setZ(v);
        store(v);
        break;
    }
    case Op::COMF: {
        const unsigned v = ~read() & 0xFF;
        setZ(v);
        store(v);
        break;
    }
    case Op::DECF: {
        const unsigned v = (read() - 1) & 0xFF;
        setZ(v);
        store(v);
        break;
    }
    case Op::INCF: {
        const unsigned v = (read() + 1) & 0xFF;
        setZ(v);
        store(v);
        break;
    }
    case Op::MOVF: {
        const unsigned v = read();
        setZ(v);
        store(v);
        break;
    }
    case Op::DECFSZ: {
        const unsigned v = (read() - 1) & 0xFF;
        store(v);
        skipIf(v == 0);
        break;
    }
    case Op::INCFSZ: {
        const unsigned v = (read() + 1) & 0xFF;
        store(v);
        skipIf(v == 0);
        break;
    }
    case Op::SWAPF: {
        const unsigned v = read();
        store(((v << 4) | (v >> 4)) & 0xFF);
        break;
    }
    case Op::RLF: {
        const unsigned v = read();
        const unsigned carry = Flag(bit::C);
        SetFlag(bit::C, (v & 0x80) != 0);
        store((v << 1) | carry);
        break;
    }
    case Op::RRF: {
        const unsigned v = read();
        const unsigned carry = Flag(bit::C);
        SetFlag(bit::C, (v & 1) != 0);
        store((v >> 1) | (carry << 7));
        break;
    }
    case Op::MOVWF:
        write(hot.w);
        break;
    case Op::CLRF:
        write(0);
        SetFlag(bit::Z, true);
        break;
    case Op::CLRW:
        hot.w = 0;
        SetFlag(bit::Z, true);
        break;
    case Op::NOP:
        break;
    case Op::BCF:
        write(read() & ~in.bitMask);
        break;
    case Op::BSF:
        write(read() | in.bitMask);
        break;
    case Op::BTFSC:
        skipIf(!(read() & in.bitMask));
        break;
    case Op::BTFSS:
        skipIf(read() & in.bitMask);
        break;
    case Op::MOVLW:
        hot.w = k;
        break;
    case Op::ADDLW:
        hot.w = static_cast<std::uint8_t>(add(k, hot.w));
        break;
    case Op::SUBLW:
        hot.w = static_cast<std::uint8_t>(sub(k, hot.w));
        break;
    case Op::ANDLW:
        hot.w &= k;
        setZ(hot.w);
        break;
    case Op::IORLW:
        hot.w |= k;
        setZ(hot.w);
        break;
    case Op::XORLW:
        hot.w ^= k;
        setZ(hot.w);
        break;
    case Op::GOTO:
        hot.pc = JumpTarget(in.word);
        taken = 2;
        break;
    case Op::CALL:
        Push(hot.pc);
        hot.pc = JumpTarget(in.word);
        taken = 2;
        break;
    case Op::RETURN:
        returnTo();
        break;
    case Op::RETLW:
        hot.w = k;
        returnTo();
        break;
    case Op::RETFIE:
        returnTo();
        m_ram[reg::INTCON] |= 1 << bit::GIE;
        if (m_inInterrupt) {
            m_inInterrupt = false;
            m_longestInterrupt = std::max(m_longestInterrupt, hot.cycles + taken - m_interruptStart);
        }
        if (InterruptRequested())
            hot.bound = 0;
        break;
    case Op::CLRWDT:
        m_cycles = hot.cycles;
        ClearWatchdog();
        hot.bound = Bound(hot.until);
        break;
    case Op::SLEEP:
        m_cycles = hot.cycles;
        ClearWatchdog();
        SetFlag(bit::PD, false);
        m_sleeping = true;
        PlanNextEvent();
        hot.bound = 0;
        break;
    case Op::Unsupported:
        Save(hot);
        throw std::runtime_error("unsupported opcode " + std::to_string(in.word));
    }
    return taken;
}

// Direct-threaded: the code of each operation ends in the fetch of the next
// instruction and its own jump to that instruction's code, so that each jump
// is predicted from the instructions before it. Every operation has its code
// twice, for a plain file register and for the general way (kHandlers holds
// the first kOperations, then the others). Between two instructions nothing
// is looked at while the cycle stays below hot.bound.
void Pic14::RunUntil(std::uint64_t until)
{
#define PIC14_PLAIN_LABEL(name) &&plain_##name,
#define PIC14_GENERAL_LABEL(name) &&general_##name,
    static const void* const kHandlers[] = {PIC14_OPERATIONS(PIC14_PLAIN_LABEL) PIC14_OPERATIONS(PIC14_GENERAL_LABEL)};
#undef PIC14_GENERAL_LABEL
#undef PIC14_PLAIN_LABEL

#define PIC14_DISPATCH                                                                                                 \
    loaded = &m_program[hot.pc & m_addressMask];                                                                       \
    ++loaded->executions;                                                                                              \
    ++m_instructions;                                                                                                  \
    hot.pc = static_cast<std::uint16_t>((hot.pc + 1) & 0x1FFF);                                                        \
    goto* kHandlers[loaded->handler]

#define PIC14_HANDLER(label, plain, name)                                                                              \
    label:                                                                                                             \
    taken = Execute<plain, Op::name>(hot, *loaded);                                                                    \
    hot.cycles += static_cast<std::uint64_t>(taken);                                                                   \
    if (hot.cycles >= hot.bound) [[unlikely]]                                                                          \
        goto reachedBound;                                                                                             \
    PIC14_DISPATCH;
#define PIC14_PLAIN(name) PIC14_HANDLER(plain_##name, true, name)
#define PIC14_GENERAL(name) PIC14_HANDLER(general_##name, false, name)

    Hot hot;
    hot.until = until;
    Load(hot);
    Loaded* loaded = nullptr;
    int taken = 0;
    goto betweenInstructions;

    PIC14_OPERATIONS(PIC14_PLAIN)
    PIC14_OPERATIONS(PIC14_GENERAL)

reachedBound:  // the instruction's cycles end the run, bring an event, or the chip is not calm
    Save(hot);
    Advanced(taken);
    Load(hot);
betweenInstructions:
    if (hot.cycles >= hot.bound) [[unlikely]] {
        Save(hot);
        if (m_cycles >= until)
            return;
        if (m_sleeping || (InterruptRequested() && m_cycles > m_requestSince)) {
            if (m_sleeping)
                Advance(1);
            else
                TakeInterrupt();
            Load(hot);
            goto betweenInstructions;
        }
    }
    PIC14_DISPATCH;
#undef PIC14_GENERAL
#undef PIC14_PLAIN
#undef PIC14_HANDLER
#undef PIC14_DISPATCH
}

#undef PIC14_OPERATIONS

}  // namespace picsim
