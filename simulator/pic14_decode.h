#pragma once
// The 14-bit core's instruction set: which of the 35 instructions a program
// word holds, with its operands taken apart. The simulator decodes every
// word of the program once, when it loads the image.
#include <cstdint>

namespace picsim {

// clang-format off
enum class Op : std::uint8_t {
    ADDWF, ANDWF, CLRF, CLRW, COMF, DECF, DECFSZ, INCF, INCFSZ, IORWF, MOVF, MOVWF, NOP, RLF,
    RRF, SUBWF, SWAPF, XORWF, BCF, BSF, BTFSC, BTFSS, ADDLW, ANDLW, CALL, CLRWDT, GOTO, IORLW,
    MOVLW, RETFIE, RETLW, RETURN, SLEEP, SUBLW, XORLW,
    Unsupported,  // a word that is none of the 35; the chip cannot run it
};
// clang-format on

// The operands stay in the word: the register in its low 7 bits with the
// destination bit above them, the literal in the low 8, the address of call
// and goto in the low 11; the bit number is turned into its mask.
struct Instruction {
    Op op = Op::Unsupported;
    std::uint8_t bitMask = 0;
    std::uint16_t word = 0;
};

Instruction Decode(std::uint16_t word);

}  // namespace picsim
