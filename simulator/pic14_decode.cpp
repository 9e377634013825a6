#include "simulator/pic14_decode.h"

namespace picsim {
namespace {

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

}  // namespace

Instruction Decode(std::uint16_t word)
{
    Instruction in;
    in.word = word;
    in.bitMask = static_cast<std::uint8_t>(1 << ((word >> 7) & 7));
    for (const Encoding& e : kEncodings)
        if ((word & e.mask) == e.pattern) {
            in.op = e.op;
            break;
        }
    return in;
}

}  // namespace picsim
