#include "simulator/pic14_sim.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace picsim {
namespace {

// clang-format off
enum class Op {
    ADDWF, ANDWF, CLRF, CLRW, COMF, DECF, DECFSZ, INCF, INCFSZ, IORWF, MOVF, MOVWF, NOP, RLF,
    RRF, SUBWF, SWAPF, XORWF, BCF, BSF, BTFSC, BTFSS, ADDLW, ANDLW, CALL, CLRWDT, GOTO, IORLW,
    MOVLW, RETFIE, RETLW, RETURN, SLEEP, SUBLW, XORLW,
};
// clang-format on

struct Encoding {
    std::uint16_t mask;
    std::uint16_t pattern;
    Op op;
};

// The instruction set by bit pattern; the exact encodings come first.
constexpr Encoding kEncodings[] = {
    {0x3FFF, 0x0008, Op::RETURN}, {0x3FFF, 0x0009, Op::RETFIE}, {0x3FFF, 0x0063, Op::SLEEP},
    {0x3FFF, 0x0064, Op::CLRWDT}, {0x3F9F, 0x0000, Op::NOP},    {0x3F80, 0x0080, Op::MOVWF},
    {0x3F80, 0x0100, Op::CLRW},   {0x3F80, 0x0180, Op::CLRF},   {0x3F00, 0x0200, Op::SUBWF},
    {0x3F00, 0x0300, Op::DECF},   {0x3F00, 0x0400, Op::IORWF},  {0x3F00, 0x0500, Op::ANDWF},
    {0x3F00, 0x0600, Op::XORWF},  {0x3F00, 0x0700, Op::ADDWF},  {0x3F00, 0x0800, Op::MOVF},
    {0x3F00, 0x0900, Op::COMF},   {0x3F00, 0x0A00, Op::INCF},   {0x3F00, 0x0B00, Op::DECFSZ},
    {0x3F00, 0x0C00, Op::RRF},    {0x3F00, 0x0D00, Op::RLF},    {0x3F00, 0x0E00, Op::SWAPF},
    {0x3F00, 0x0F00, Op::INCFSZ}, {0x3C00, 0x1000, Op::BCF},    {0x3C00, 0x1400, Op::BSF},
    {0x3C00, 0x1800, Op::BTFSC},  {0x3C00, 0x1C00, Op::BTFSS},  {0x3800, 0x2000, Op::CALL},
    {0x3800, 0x2800, Op::GOTO},   {0x3C00, 0x3000, Op::MOVLW},  {0x3C00, 0x3400, Op::RETLW},
    {0x3F00, 0x3800, Op::IORLW},  {0x3F00, 0x3900, Op::ANDLW},  {0x3F00, 0x3A00, Op::XORLW},
    {0x3E00, 0x3C00, Op::SUBLW},  {0x3E00, 0x3E00, Op::ADDLW},
};

Op Decode(std::uint16_t opcode)
{
    for (const Encoding& e : kEncodings)
        if ((opcode & e.mask) == e.pattern)
            return e.op;
    throw std::runtime_error("unsupported opcode " + std::to_string(opcode));
}

// Registers that every bank sees at the same place.
bool InAllBanks(std::uint16_t low)
{
    return low == reg::INDF || low == reg::PCL || low == reg::STATUS || low == reg::FSR || low == reg::PCLATH ||
           low == reg::INTCON;
}

constexpr std::uint8_t kStatusReadOnly = (1 << bit::TO) | (1 << bit::PD);

}  // namespace

Pic14::Pic14(const ProgramWords& image, Chip chip, std::uint8_t ramFill, TimerTiming timing)
    : m_program(chip == Chip::Pic16F84 ? 1024 : 2048, 0x3FFF), m_executions(m_program.size(), 0), m_chip(chip),
      m_timing(timing)
{
    for (const auto& [address, word] : image) {
        if (address >= 0x2000)
            continue;  // configuration, ID and EEPROM data
        if (address >= m_program.size())
            throw std::runtime_error("program word beyond the chip's memory");
        m_program[address] = word;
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

std::uint16_t Pic14::Bank() const
{
    return static_cast<std::uint16_t>(((m_ram[reg::STATUS] >> bit::RP0) & 3) << 7);
}

std::uint16_t Pic14::Resolve(std::uint8_t f) const
{
    if (f == reg::INDF) {
        const std::uint16_t irp = (m_ram[reg::STATUS] >> bit::IRP) & 1;
        return Map(static_cast<std::uint16_t>((irp << 8) | m_ram[reg::FSR]));
    }
    return Map(Bank() | f);
}

std::uint8_t Pic14::File(std::uint16_t address) const
{
    const std::uint16_t at = Map(address);
    if (at == reg::PORTA)
        return ReadPort(Port::A);
    if (at == reg::PORTB)
        return ReadPort(Port::B);
    if (at == reg::PCL)
        return static_cast<std::uint8_t>(m_pc);
    return m_ram[at];
}

std::uint8_t Pic14::ReadPort(Port port) const
{
    const int i = static_cast<int>(port);
    const std::uint8_t tris = m_ram[i == 0 ? reg::TRISA : reg::TRISB];
    const std::uint8_t latch = m_ram[i == 0 ? reg::PORTA : reg::PORTB];
    return static_cast<std::uint8_t>((latch & ~tris) | (m_inputs[i] & tris));
}

std::uint8_t Pic14::ReadF(std::uint8_t f) const
{
    const std::uint16_t at = Resolve(f);
    return at == reg::INDF ? 0 : File(at);
}

void Pic14::WriteF(std::uint8_t f, std::uint8_t value)
{
    const std::uint16_t at = Resolve(f);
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
        m_ram[at] = value;
        m_timerInhibit = 1 + m_timing.holdAfterWrite;  // this cycle and the hold after it
        if (!(m_ram[reg::OPTION_REG] & (1 << bit::PSA)))
            m_prescaler = 0;
        return;
    default:
        m_ram[at] = value;
        if (at == reg::PORTA || at == reg::PORTB || at == reg::TRISA || at == reg::TRISB)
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
        for (int b = 0; b < 8; ++b)
            if (changed & (1 << b))
                m_pinChanges.push_back({m_cycles, port, b, ((now >> b) & 1) != 0});
        m_pinLevels[i] = now;
    }
}

void Pic14::SetFlag(int bitNumber, bool on)
{
    std::uint8_t& status = m_ram[reg::STATUS];
    status = static_cast<std::uint8_t>(on ? status | (1 << bitNumber) : status & ~(1 << bitNumber));
}

bool Pic14::Flag(int bitNumber) const
{
    return (m_ram[reg::STATUS] >> bitNumber) & 1;
}

void Pic14::Push(std::uint16_t address)
{
    m_stack[m_stackPointer] = address;
    m_stackPointer = (m_stackPointer + 1) % 8;
    m_maxStackDepth = std::max(m_maxStackDepth, ++m_stackDepth);
}

std::uint16_t Pic14::Pop()
{
    m_stackPointer = (m_stackPointer + 7) % 8;
    --m_stackDepth;
    return m_stack[m_stackPointer];
}

void Pic14::Jump(std::uint16_t target11)
{
    m_pc = static_cast<std::uint16_t>(((m_ram[reg::PCLATH] & 0x18) << 8) | (target11 & 0x7FF));
}

void Pic14::ClearWatchdog()
{
    m_watchdog = 0;
    if (m_ram[reg::OPTION_REG] & (1 << bit::PSA))
        m_prescaler = 0;
    SetFlag(bit::TO, true);
    SetFlag(bit::PD, true);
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
        if (++m_prescaler < (2u << (option & 7)))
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
    for (int i = 0; i < cycles; ++i) {
        ++m_cycles;
        if (!m_sleeping)
            TickTimer0();
        if (!InterruptRequested())
            m_requestSince = 0;
        else if (m_requestSince == 0)
            m_requestSince = m_cycles;
        if (!m_watchdogEnabled)
            continue;
        const std::uint8_t option = m_ram[reg::OPTION_REG];
        const std::uint64_t postscale = (option & (1 << bit::PSA)) ? (1u << (option & 7)) : 1;
        if (++m_watchdog < kWatchdogCycles * postscale)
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

bool Pic14::InterruptRequested() const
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

void Pic14::Step()
{
    if (m_sleeping) {
        Advance(1);
        return;
    }
    if (InterruptRequested() && m_cycles > m_requestSince) {
        TakeInterrupt();
        return;
    }
    const std::size_t address = m_pc & (m_program.size() - 1);
    const std::uint16_t opcode = m_program[address];
    ++m_executions[address];
    ++m_instructions;
    m_pc = static_cast<std::uint16_t>((m_pc + 1) & 0x1FFF);
    Execute(opcode);
}

void Pic14::RunUntil(std::uint64_t cycle)
{
    while (m_cycles < cycle)
        Step();
}

void Pic14::Execute(std::uint16_t opcode)
{
    const std::uint8_t f = opcode & 0x7F;
    const bool toFile = (opcode & 0x80) != 0;
    const int b = (opcode >> 7) & 7;
    const std::uint8_t k = opcode & 0xFF;
    int cycles = 1;
    // Result of a byte-oriented operation, to W or to the file register.
    auto store = [&](unsigned value) {
        if (toFile)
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
    switch (Decode(opcode)) {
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
        WriteF(f, static_cast<std::uint8_t>(ReadF(f) & ~(1 << b)));
        break;
    case Op::BSF:
        WriteF(f, static_cast<std::uint8_t>(ReadF(f) | (1 << b)));
        break;
    case Op::BTFSC:
        skipIf(!((ReadF(f) >> b) & 1));
        break;
    case Op::BTFSS:
        skipIf((ReadF(f) >> b) & 1);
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
        Jump(opcode & 0x7FF);
        cycles = 2;
        break;
    case Op::CALL:
        Push(m_pc);
        Jump(opcode & 0x7FF);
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
        break;
    }
    Advance(cycles);
}

}  // namespace picsim
