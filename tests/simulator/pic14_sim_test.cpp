// The simulator itself, on small programs assembled with gpasm. Expected values
// come from the instruction set's definition, worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/format.h"
#include "simulator/intel_hex.h"
#include "simulator/pic14_sim.h"
#include "tests/project/firmware/firmware_build.h"

namespace fwtest {
namespace {

constexpr std::uint16_t kResult = 0x20;  // first general-purpose register of the PIC16F628

// A PIC16F628 program with the watchdog off; `body` starts at address 0 and
// should end in "goto $".
ProgramWords Program(const std::string& body)
{
    return AssembleSnippet(
        "    LIST    p=16f628\n"
        "    __CONFIG 0x3F18\n"  // watchdog off, internal oscillator
        "STATUS  EQU 0x03\nFSR EQU 0x04\nINDF EQU 0x00\nPCL EQU 0x02\nPCLATH EQU 0x0A\n"
        "INTCON  EQU 0x0B\nTMR0 EQU 0x01\nPORTB EQU 0x06\nTRISB EQU 0x86\nOPTION_REG EQU 0x81\n"
        "C EQU 0\nDC EQU 1\nZ EQU 2\nRP0 EQU 5\n"
        "RESULT  EQU 0x20\nCOUNT EQU 0x21\n"
        "    ORG 0\n" +
        body + "\n    END\n");
}

struct FlagCase {
    const char* operation;  // "addwf" or "subwf": file register value op W
    int file;
    int w;
    int result;
    bool c, dc, z;
};

class ArithmeticFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(ArithmeticFlags, ResultAndStatusBits)
{
    const FlagCase& t = GetParam();
    Pic14 pic(Program(platform::Format("    movlw 0x%02X\n    movwf RESULT\n    movlw 0x%02X\n"
                                       "    %s RESULT,F\n    goto $\n",
                                       t.file, t.w, t.operation)),
              Chip::Pic16F628);
    pic.RunFor(20);
    EXPECT_EQ(pic.File(kResult), t.result);
    const std::uint8_t status = pic.File(reg::STATUS);
    EXPECT_EQ((status >> bit::C) & 1, t.c);
    EXPECT_EQ((status >> bit::DC) & 1, t.dc);
    EXPECT_EQ((status >> bit::Z) & 1, t.z);
}

INSTANTIATE_TEST_SUITE_P(Pic14, ArithmeticFlags,
                         ::testing::Values(FlagCase{"addwf", 0x12, 0x34, 0x46, false, false, false},
                                           FlagCase{"addwf", 0x0F, 0x01, 0x10, false, true, false},
                                           FlagCase{"addwf", 0xFF, 0x01, 0x00, true, true, true},
                                           FlagCase{"addwf", 0x80, 0x80, 0x00, true, false, true},
                                           FlagCase{"subwf", 0x05, 0x03, 0x02, true, true, false},
                                           FlagCase{"subwf", 0x03, 0x05, 0xFE, false, false, false},
                                           FlagCase{"subwf", 0x10, 0x01, 0x0F, true, false, false},
                                           FlagCase{"subwf", 0x07, 0x07, 0x00, true, true, true}));

TEST(Pic14, RotatesThroughCarry)
{
    Pic14 pic(Program("    movlw 0x81\n    movwf RESULT\n    movwf COUNT\n"
                      "    bsf STATUS,C\n    rlf RESULT,F\n"  // 1 0000001 with C=1 -> 00000011, C=1
                      "    bcf STATUS,C\n    rrf COUNT,F\n"   // 1000000 1 with C=0 -> 01000000, C=1
                      "    goto $\n"),
              Chip::Pic16F628);
    pic.RunFor(20);
    EXPECT_EQ(pic.File(kResult), 0x03);
    EXPECT_EQ(pic.File(kResult + 1), 0x40);
    EXPECT_TRUE(pic.File(reg::STATUS) & (1 << bit::C));
}

TEST(Pic14, SkipsCostTwoCyclesAndLoopsEndOnZero)
{
    // 2 cycles to load, then decfsz+goto twice (3 each) and a final decfsz
    // that skips (2): the store happens in cycle 10.
    Pic14 pic(Program("    movlw 3\n    movwf COUNT\n"
                      "    decfsz COUNT,F\n    goto $-1\n"
                      "    btfsc COUNT,0\n    goto $\n"  // COUNT is 0: skipped
                      "    movlw 0x55\n    movwf RESULT\n    goto $\n"),
              Chip::Pic16F628);
    while (pic.File(kResult) != 0x55 && pic.Cycles() < 100)
        pic.Step();
    EXPECT_EQ(pic.File(kResult), 0x55);
    EXPECT_EQ(pic.Cycles(), 2u + 3 + 3 + 2 + 2 + 2);
}

TEST(Pic14, ComputedJumpTakesItsPageFromPclath)
{
    // The jump at 0x2FE adds 2 to PCL = 0xFF: the low byte wraps to 0x01 and
    // PCLATH supplies page 3, so entry 2 at 0x301 answers.
    Pic14 pic(Program("    movlw HIGH (Table+3)\n    movwf PCLATH\n    movlw 2\n    call Table\n"
                      "    movwf RESULT\n    clrf PCLATH\n    goto $\n"
                      "    ORG 0x2FE\n"
                      "Table\n    addwf PCL,F\n    retlw 0x11\n    retlw 0x22\n    retlw 0x33\n"),
              Chip::Pic16F628);
    pic.RunFor(40);
    EXPECT_EQ(pic.File(kResult), 0x33);
    EXPECT_EQ(pic.MaxStackDepth(), 1);
}

TEST(Pic14, IndirectAndBankedAccess)
{
    Pic14 pic(Program("    movlw RESULT\n    movwf FSR\n    movlw 0x5A\n    movwf INDF\n"
                      "    bsf STATUS,RP0\n    movlw 0xF2\n    movwf TRISB\n    bcf STATUS,RP0\n"
                      "    movlw 0x0C\n    movwf PORTB\n    goto $\n"),
              Chip::Pic16F628);
    pic.SetInput(Port::B, 1, false);
    pic.RunFor(30);
    EXPECT_EQ(pic.File(kResult), 0x5A);
    EXPECT_EQ(pic.File(reg::TRISB), 0xF2);
    EXPECT_TRUE(pic.Pin(Port::B, 2));
    EXPECT_TRUE(pic.Pin(Port::B, 3));
    EXPECT_FALSE(pic.Pin(Port::B, 0));
    EXPECT_FALSE(pic.Pin(Port::B, 1));  // an input reads what drives it
    EXPECT_EQ(pic.File(reg::PORTB) & 0x0F, 0x0C);
    // TRISB makes B0, B2 and B3 outputs at the latch's 0, then PORTB raises B2, B3.
    std::vector<std::pair<int, bool>> changes;
    for (const PinChange& c : pic.PinChanges()) {
        EXPECT_EQ(c.port, Port::B);
        changes.emplace_back(c.bit, c.level);
    }
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, false}, {2, false}, {3, false}, {2, true}, {3, true}}));
}

TEST(Pic14, TimerInterruptKeepsTheDataSheetTiming)
{
    // TMR0 <- 0xFD in cycle 8; no increments in cycles 9 and 10, then 0xFE,
    // 0xFF, 0x00: T0IF rises in cycle 13. The vector's first instruction
    // starts three cycles later, whether the main program runs one-cycle
    // instructions then or is inside a two-cycle goto.
    for (const char* idle : {"    nop\n    nop\n    nop\n    nop\n    goto $\n", "    goto $\n"}) {
        SCOPED_TRACE(idle);
        Pic14 pic(Program("    goto Main\n    ORG 4\n    incf RESULT,F\n    goto $\n"
                          "Main\n    bsf STATUS,RP0\n    movlw 0x88\n    movwf OPTION_REG\n    bcf STATUS,RP0\n"
                          "    movlw 0xFD\n    movwf TMR0\n    movlw 0xA0\n    movwf INTCON\n" +
                          std::string(idle)),
                  Chip::Pic16F628);
        while (pic.Pc() != 4 && pic.Cycles() < 40)
            pic.Step();
        EXPECT_EQ(pic.Cycles(), 16u);
        pic.RunFor(40);
        EXPECT_EQ(pic.InterruptCount(), 1u);
        EXPECT_EQ(pic.File(kResult), 1);
        EXPECT_EQ(pic.LostOverflows(), 0u);
    }
}

struct TimerCase {
    int option;  // OPTION_REG: the prescaler's assignment and rate
    int rate;    // cycles per increment of TMR0
};

class TimerCounting : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerCounting, Tmr0ReadsTheCyclesSinceItsWriteOverTheRate)
{
    // clrf TMR0 runs in cycle 4; the write holds the timer for that cycle and
    // the two after it, so TMR0 counts from cycle 8 on, one per `rate`
    // cycles, and wraps at 256 (the interrupt stays disabled).
    const TimerCase& t = GetParam();
    Pic14 pic(Program(platform::Format("    bsf STATUS,RP0\n    movlw 0x%02X\n    movwf OPTION_REG\n"
                                       "    bcf STATUS,RP0\n    clrf TMR0\n    goto $\n",
                                       t.option)),
              Chip::Pic16F628);
    for (const std::uint64_t cycles : {8, 9, 40, 301, 700, 3000}) {
        pic.RunUntil(cycles);
        SCOPED_TRACE(pic.Cycles());
        EXPECT_EQ(pic.File(reg::TMR0), (pic.Cycles() - 7) / t.rate % 256);
    }
}

INSTANTIATE_TEST_SUITE_P(Pic14, TimerCounting,
                         ::testing::Values(TimerCase{0x88, 1}, TimerCase{0x80, 2}, TimerCase{0x81, 4},
                                           TimerCase{0x84, 32}));

TEST(Pic14, PinChangesBeyondTheLimitAreOnlyCounted)
{
    // RB0 toggles every four cycles for as long as the program runs.
    const ProgramWords toggling = Program(
        "    bsf STATUS,RP0\n    clrf TRISB\n    bcf STATUS,RP0\n    movlw 1\n"
        "    xorwf PORTB,F\n    goto $-1\n");
    Pic14 unlimited(toggling, Chip::Pic16F628);
    Pic14 limited(toggling, Chip::Pic16F628);
    limited.LimitPinChanges(10);
    unlimited.RunFor(400);
    limited.RunFor(400);
    const std::vector<PinChange> all = unlimited.PinChanges();
    ASSERT_GT(all.size(), 50u);
    EXPECT_EQ(unlimited.PinChangeCount(), all.size());
    EXPECT_EQ(limited.PinChangeCount(), all.size());
    ASSERT_EQ(limited.PinChanges().size(), 10u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(limited.PinChanges()[i].cycle, all[i].cycle);
    // Forgotten changes make room for the next ones.
    limited.ForgetPinChanges();
    EXPECT_EQ(limited.PinChangeCount(), 0u);
    EXPECT_TRUE(limited.PinChanges().empty());
    limited.RunFor(20);
    unlimited.RunFor(20);
    ASSERT_EQ(limited.PinChanges().size(), unlimited.PinChanges().size() - all.size());
    EXPECT_EQ(limited.PinChanges().back().cycle, unlimited.PinChanges().back().cycle);
}

TEST(Pic14, WatchdogResetsUnlessCleared)
{
    const std::string config = "    LIST p=16f84\n    __CONFIG 0x3FF5\n    ORG 0\n";  // watchdog on
    Pic14 stuck(AssembleSnippet(config + "    goto $\n    END\n"), Chip::Pic16F84);
    stuck.RunFor(Pic14::kWatchdogCycles * 128 * 3 / 2);  // OPTION resets to a 1:128 postscaler
    EXPECT_EQ(stuck.WatchdogResets(), 1u);
    Pic14 alive(AssembleSnippet(config + "    clrwdt\n    goto $-1\n    END\n"), Chip::Pic16F84);
    alive.RunFor(Pic14::kWatchdogCycles * 128 * 3);
    EXPECT_EQ(alive.WatchdogResets(), 0u);
}

}  // namespace
}  // namespace fwtest
