// The bench's options for the engine and its transient cases, as the report
// and the window read them from the command line.
#include <gtest/gtest.h>

#include <cmath>

#include "bench/core/command_line.h"

namespace benchtest {
namespace {

TEST(CommandLine, RampsGoTheirWayWithinTheirLimits)
{
    struct Case {
        const char* text;
        std::optional<bench::SpeedRamp> ramp;
    };
    // clang-format off
    const Case cases[] = {
        {"4000-2000@15000",   bench::SpeedRamp{4000, 2000, -15000, 0}},
        {"6000-1000@-20000",  bench::SpeedRamp{6000, 1000, -20000, 0}},
        {"1000-6000@+20000",  bench::SpeedRamp{1000, 6000, 20000, 0}},
        {"1000-6000@2500,5",  bench::SpeedRamp{1000, 6000, 2500.5, 0}},
        {"4000-2000@+15000",  std::nullopt},  // the sign says up, the speeds down
        {"1000-6000@-20000",  std::nullopt},
        {"2000-2000@1000",    std::nullopt},  // no change
        {"400-2000@1000",     std::nullopt},  // below the lowest speed
        {"4000-13000@1000",   std::nullopt},
        {"4000-2000@50",      std::nullopt},  // slower than the slowest rate
        {"4000-2000@200000",  std::nullopt},
        {"4000-2000",         std::nullopt},
        {"4000@2000-15000",   std::nullopt},
        {"-4000-2000@100",    std::nullopt},
        {"",                  std::nullopt},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(bench::ParseRamp(c.text), c.ramp);
    }
}

TEST(CommandLine, TheEngineAndItsCasesReachTheSettings)
{
    const bench::CommandLine line = bench::ParseCommandLine({"--report", "IGN_0001", "--strokes", "2", "--cylinders",
                                                             "3", "--jitter", "2,5", "--transient-tolerance", "3.5",
                                                             "--ramp", "5000-3000@8000", "--ramp", "2000-4000@9000"});
    ASSERT_EQ(line.mode, bench::CommandLine::Mode::Report) << line.message;
    EXPECT_EQ(line.settings.sweep.engine, (bench::EngineLayout{2, 3}));
    EXPECT_DOUBLE_EQ(line.settings.sweep.transients.jitterPercent, 2.5);
    EXPECT_DOUBLE_EQ(line.settings.tolerances.transientDegrees, 3.5);
    EXPECT_FALSE(std::signbit(bench::ParseCommandLine({"--tolerance", "-0"}).settings.tolerances.degrees));
    ASSERT_EQ(line.settings.sweep.transients.userRamps.size(), 2u);
    EXPECT_EQ(line.settings.sweep.transients.userRamps[1], (bench::SpeedRamp{2000, 4000, 9000, 0}));
    // The standard cases, then the user's, named by their ramps.
    const std::vector<bench::TransientCase> cases = bench::TransientCases(line.settings.sweep.transients);
    ASSERT_EQ(cases.size(), 6u);
    EXPECT_EQ(cases[0].name, "сцепление −20 000 об/мин/с");
    EXPECT_TRUE(cases[3].AtChosenPoints());
    EXPECT_EQ(cases[3].name, "неравномерность 2.5 % в точках кривой");
    EXPECT_EQ(cases[4].name, "замедление 5000→3000 об/мин, −8 000 об/мин/с");
    EXPECT_EQ(cases[5].name, "разгон 2000→4000 об/мин, +9 000 об/мин/с");

    struct Bad {
        std::vector<std::string> arguments;
        const char* says;
    };
    const Bad bad[] = {
        {{"--strokes", "3"}, "двухтактный (2) или четырёхтактный (4)"},
        {{"--cylinders", "5"}, "1, 2, 3, 4, 6 или 8"},
        {{"--jitter", "11"}, "неравномерность должна быть от 0 до 10"},
        {{"--transient-tolerance", "-1"}, "допуск при изменении оборотов"},
        {{"--ramp", "4000-2000@+15000"}, "например 4000-2000@15000"},
        // An empty value or a second one would otherwise go unnoticed.
        {{"--compare", ""}, "у --compare пустое значение"},
        {{"--report", "IGN_0001", "--sheet", ""}, "у --sheet пустое значение"},
        {{"--step", "50", "--step", "100"}, "--step задан дважды"},
        {{"--report", "IGN_0001", "--csv-c", "--csv-c"}, "--csv-c задан дважды"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.says);
        const bench::CommandLine refused = bench::ParseCommandLine(b.arguments);
        EXPECT_EQ(refused.mode, bench::CommandLine::Mode::Bad);
        EXPECT_NE(refused.message.find(b.says), std::string::npos) << refused.message;
    }
}

}  // namespace
}  // namespace benchtest
