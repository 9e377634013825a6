#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "wizard/curves/angle_tables.h"
#include "wizard/curves/table_builder.h"

namespace {

using Indexes = std::array<int, kSpeedPointCount>;

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end + 2 - start));
        start = end + 2;
    }
    return lines;
}

// The tables of all eight presets, 240 lines each, preset 0 first.
TEST(TableText, EveryPresetGivesItsTableByteForByte)
{
    const std::vector<std::string> lines =
        SplitLines(test_support::ReadWholeFile(CURVES_FIXTURES "/preset_tables.txt"));
    ASSERT_EQ(lines.size(), std::size_t{kPresetCount * kSparkTableSize});
    for (int k = 0; k < kPresetCount; ++k) {
        SCOPED_TRACE(g_strPresetNames[k]);
        std::string expected;
        for (int j = 0; j < kSparkTableSize; ++j)
            expected += lines[k * kSparkTableSize + j];
        EXPECT_EQ(BuildTableText(g_PresetAngleIndex[k]), expected);
    }
}

TEST(TableText, LinesPadTheValueButNotTheIndex)
{
    const std::vector<std::string> lines = SplitLines(BuildTableText(g_PresetAngleIndex[1]));
    ASSERT_EQ(lines.size(), 240u);
    EXPECT_EQ(lines[0], "    retlw   .000                ; 0\r\n");
    EXPECT_EQ(lines[7], "    retlw   .000                ; 7\r\n");
    EXPECT_EQ(lines[24], "    retlw   .004                ; 24\r\n");
    EXPECT_EQ(lines[166], "    retlw   .153                ; 166\r\n");
    EXPECT_EQ(lines[200], "    retlw   .194                ; 200\r\n");
    EXPECT_EQ(lines[239], "    retlw   .000                ; 239\r\n");
    for (const std::string& line : lines) {
        EXPECT_GE(line.size(), 37u);
        EXPECT_LE(line.size(), 39u);
    }
}

// The default curve's preset, entry by entry where the interpolation shows.
TEST(SparkTable, WorkedExampleEntries)
{
    const SparkTable table = BuildSparkTable(g_PresetAngleIndex[1]).value();
    const std::pair<int, int> cases[] = {
        {239, 0}, {238, 238}, {237, 237}, {167, 155}, {166, 153}, {165, 152}, {84, 54}, {83, 52},
        {56, 25}, {55, 23},   {41, 13},   {40, 13},   {33, 8},    {29, 6},    {28, 5},  {27, 5},
        {25, 5},  {24, 4},    {23, 0},    {16, 0},    {15, 0},    {0, 0},
    };
    for (const auto& [index, entry] : cases)
        EXPECT_EQ(table[index], entry) << "entry " << index;
}

struct EdgeCase {
    const char* name;
    Indexes indexes;
    std::vector<std::pair<int, int>> entries;  // index, expected entry
};

TEST(SparkTable, EdgeCases)
{
    const EdgeCase cases[] = {
        // "-1.5", "0.0" ... and "нет" from 5000 rpm: everything from the 5000 rpm segment down is 0.
        {"first options",
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         {{0, 0}, {33, 0}, {40, 0}, {41, 37}, {55, 51}, {83, 79}, {166, 166}}},
        // 10000 rpm at "42.4": its own entry counts, the closing segment stays 0.
        {"10000 rpm at 42.4", {0, 0, 0, 0, 1, 1, 1, 1, 13}, {{16, 1}, {15, 0}, {0, 0}, {21, 17}, {17, 5}}},
        // A rising segment truncates toward the value at its slower end (30 at count 83).
        {"rising 2000 to 3000", {0, 49, 0, 0, 0, 0, 0, 0, 0}, {{83, 30}, {82, 30}, {81, 31}, {56, 50}, {55, 51}}},
        // "нет" at 5000 rpm zeroes everything below the 4000 rpm point, which keeps its value.
        {"none at 5000", {11, 27, 28, 24, 0, 0, 0, 0, 0}, {{42, 14}, {41, 13}, {40, 0}, {33, 0}}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SparkTable table = BuildSparkTable(c.indexes).value();
        for (const auto& [index, entry] : c.entries)
            EXPECT_EQ(table[index], entry) << "entry " << index;
    }
}

TEST(SparkTable, FixedEntriesHoldForEveryPreset)
{
    for (const Indexes& indexes : g_PresetAngleIndex) {
        const SparkTable table = BuildSparkTable(indexes).value();
        EXPECT_EQ(table[239], 0);
        EXPECT_EQ(table[238], 238);
        for (int j = 0; j < 16; ++j)
            EXPECT_EQ(table[j], 0) << "entry " << j;
    }
}

TEST(SparkTable, RefusesAnOptionThePointDoesNotHave)
{
    const Indexes cases[] = {
        {-1, 0, 0, 0, 0, 0, 0, 0, 0},
        {50, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 40, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 14},
    };
    for (const Indexes& indexes : cases)
        EXPECT_FALSE(BuildSparkTable(indexes).has_value());
    EXPECT_EQ(BuildTableText(cases[0]), "");
}

}  // namespace
