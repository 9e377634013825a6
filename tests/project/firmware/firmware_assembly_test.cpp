// The generated IGNITION.ASM assembles with gpasm for every choice the wizard
// allows, the firmware body stays below the first table, and the tables in
// the image are the ones built from the curves. Also the layout rules of the
// body's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/embedded_texts.h"
#include "tests/project/firmware/firmware_build.h"
#include "tests/support/settings_cases.h"

using namespace project;

namespace fwtest {
namespace {

constexpr std::uint16_t kAddwfPcl = 0x0782;  // addwf PCL,F
constexpr std::uint16_t kRetlw = 0x3400;

std::string Describe(const WizardSettings& s)
{
    return "McuType " + std::to_string(s.McuType) + ", ModulatorType " + std::to_string(s.ModulatorType) +
           ", Function1 " + std::to_string(s.Function1) + ", Function2 " + std::to_string(s.Function2);
}

TEST(FirmwareAssembly, EveryAllowedChoiceAssemblesWithTheBodyBelowTheTables)
{
    const TestCurves curves = DistinctPresetCurves();
    const struct {
        std::uint32_t address;
        SparkTable table;
    } tables[] = {{kTable1Address, BuildSparkTable(curves.curve1).value()},
                  {kTable2Address, BuildSparkTable(curves.curve2).value()},
                  {kTableDefaultAddress, BuildSparkTable(curves.curveDefault).value()}};
    ASSERT_NE(tables[0].table, tables[1].table);
    ASSERT_NE(tables[1].table, tables[2].table);

    const std::vector<WizardSettings> all = test_support::EverySettingsThePagesAllow();
    ASSERT_EQ(all.size(), 2u * 2 * 91);
    std::uint32_t highestEnd = 0;
    std::string highestAt;
    for (const WizardSettings& settings : all) {
        SCOPED_TRACE(Describe(settings));
        const AssembledFirmware fw = AssembleFirmware(settings, curves);
        ASSERT_TRUE(fw.written);
        ASSERT_EQ(fw.assemblerStatus, 0) << fw.assemblerOutput;
        EXPECT_EQ(fw.assemblerOutput.find("Error"), std::string::npos) << fw.assemblerOutput;

        // Reset vector at 0 (three words), the handler from the interrupt vector on.
        EXPECT_TRUE(fw.words.contains(0) && fw.words.contains(2) && !fw.words.contains(3));
        EXPECT_TRUE(fw.words.contains(4));
        EXPECT_EQ(fw.Symbol("Interrupt"), 4u);
        const auto bodyEnd = std::prev(fw.words.lower_bound(kTable1Address))->first;
        if (bodyEnd > highestEnd) {
            highestEnd = bodyEnd;
            highestAt = Describe(settings);
        }

        // From 0x0100 on: exactly the three tables, each its jump and 240
        // entries inside its own 256-word page.
        std::size_t tableWords = 0;
        for (const auto& t : tables) {
            ASSERT_EQ(fw.words.count(t.address), 1u);
            EXPECT_EQ(fw.words.at(t.address), kAddwfPcl);
            for (std::uint32_t i = 0; i < kSparkTableSize; ++i) {
                ASSERT_EQ(fw.words.count(t.address + 1 + i), 1u) << "entry " << i;
                ASSERT_EQ(fw.words.at(t.address + 1 + i), kRetlw | t.table[i]) << "entry " << i;
            }
            EXPECT_EQ((t.address + kSparkTableSize) >> 8, t.address >> 8);
            tableWords += 1 + kSparkTableSize;
        }
        EXPECT_EQ(std::distance(fw.words.lower_bound(kTable1Address), fw.words.lower_bound(0x2000)),
                  static_cast<std::ptrdiff_t>(tableWords));
    }
    EXPECT_LT(highestEnd, kTable1Address);
    RecordProperty("highest_body_end", static_cast<int>(highestEnd));
    std::printf("highest end address of the body: 0x%04X (%s)\n", highestEnd, highestAt.c_str());
}

std::vector<std::string> BodyLines()
{
    const auto text = platform::FindEmbeddedText(220);
    if (!text)
        return {};
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text->size()) {
        const std::size_t end = text->find("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back("<unterminated>");
            break;
        }
        lines.emplace_back(text->substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(FirmwareBodyText, FollowsTheLayoutOfTheFirmwareTexts)
{
    const std::vector<std::string> lines = BodyLines();
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> sections;
    const std::regex banner("; (.+) -+");
    const std::regex instruction("    ([a-z]+)(?: +([^;]*[^; ]))?( *)(;.*)?");
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        ASSERT_EQ(line.find('\r'), std::string::npos);
        ASSERT_EQ(line.find('\n'), std::string::npos);
        if (line.find('\t') != std::string::npos) {
            EXPECT_TRUE(line == "    ORG\t0x0000" || line == "    ORG\t0x0004");
        }
        std::smatch m;
        if (std::regex_match(line, m, banner)) {
            sections.push_back(m[1]);
            EXPECT_EQ(platform::Cp1251Width(line), 99u);
        } else if (line.starts_with(";-")) {
            EXPECT_EQ(platform::Cp1251Width(line), 99u);
        } else if (std::regex_match(line, m, instruction)) {
            // Mnemonic at column 4, operand at 12, comment at 32 unless the
            // code reaches that far (all of it ASCII, so bytes are columns).
            if (m[2].matched) {
                EXPECT_EQ(m.position(2), 12);
                // Jumps go to labels: an offset from $ silently lands
                // elsewhere once an instruction is added in between.
                EXPECT_EQ(m[2].str().find('$'), std::string::npos);
            }
            if (m[4].matched) {
                const auto codeEnd = m.position(3);
                EXPECT_EQ(m.position(4), codeEnd < 32 ? 32 : codeEnd + 1);
            }
        }
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"Вектор сброса", "Вектор прерываний", "Interrupt", "Start",
                                                  "CalculateSparkTime"}));
    for (const char* label : {"Interrupt", "_SensorIn", "_SensorActive", "_Out", "_SensorOut", "_SensorIdle",
                              "_ExitInterrupt", "Start", "_MainLoop", "CalculateSparkTime"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), label), 1) << label;
}

}  // namespace
}  // namespace fwtest
