#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "project/curves/angle_tables.h"
#include "project/curves/table_builder.h"
#include "tests/support/file_bytes.h"

using namespace project;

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

// The tables of all eight presets by the earlier rule, 240 lines each, preset
// 0 first; the current rule differs from them only where the next test says.
TEST(TableText, EveryPresetGivesItsEarlierTableByteForByte)
{
    const std::vector<std::string> lines =
        SplitLines(test_support::ReadWholeFile(CURVES_FIXTURES "/preset_tables.txt"));
    ASSERT_EQ(lines.size(), std::size_t{kPresetCount * kSparkTableSize});
    for (int k = 0; k < kPresetCount; ++k) {
        SCOPED_TRACE(g_strPresetNames[k]);
        std::string expected;
        for (int j = 0; j < kSparkTableSize; ++j)
            expected += lines[k * kSparkTableSize + j];
        EXPECT_EQ(FormatTableText(BuildSparkTable(g_PresetAngleIndex[k], TableRule::kEarlier).value()), expected);
    }
}

TEST(TableText, LinesPadTheValueButNotTheIndex)
{
    const std::vector<std::string> lines = SplitLines(BuildTableText(g_PresetAngleIndex[1]));
    ASSERT_EQ(lines.size(), 240u);
    EXPECT_EQ(lines[0], "    retlw   .000                ; 0\r\n");
    EXPECT_EQ(lines[7], "    retlw   .000                ; 7\r\n");
    EXPECT_EQ(lines[22], "    retlw   .004                ; 22\r\n");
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
        {25, 5},  {24, 4},    {23, 4},    {22, 4},    {21, 0},    {16, 0},    {15, 0},  {0, 0},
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
        // "-1.5", "0.0" ... and "нет" from 5000 rpm: below the 4000 rpm point's
        // two held entries, everything is 0.
        {"first options",
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         {{0, 0}, {33, 0}, {38, 0}, {39, 37}, {40, 37}, {41, 37}, {55, 51}, {83, 79}, {166, 166}}},
        // 10000 rpm at "42.4": its own entry and the two below it count, the rest of the closing segment is 0.
        {"10000 rpm at 42.4",
         {0, 0, 0, 0, 1, 1, 1, 1, 13},
         {{16, 1}, {15, 1}, {14, 1}, {13, 0}, {0, 0}, {21, 17}, {17, 5}}},
        // A rising segment truncates toward the value at its slower end (30 at count 83).
        {"rising 2000 to 3000", {0, 49, 0, 0, 0, 0, 0, 0, 0}, {{83, 30}, {82, 30}, {81, 31}, {56, 50}, {55, 51}}},
        // "нет" at 5000 rpm zeroes everything below the 4000 rpm point and its two held entries.
        {"none at 5000", {11, 27, 28, 24, 0, 0, 0, 0, 0}, {{42, 14}, {41, 13}, {40, 13}, {39, 13}, {38, 0}, {33, 0}}},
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
        // Above the 10000 rpm point and its two held entries.
        for (int j = 0; j < 14; ++j)
            EXPECT_EQ(table[j], 0) << "entry " << j;
    }
}

// Where a curve gives up its timed spark (a "нет" after its last real point,
// or the closing anchor below the 10000 rpm point), the two entries just
// below the last real point's count keep its value; the earlier rule left
// them 0. No other entry of the table differs between the two rules.
struct LastPointCase {
    const char* name;
    Indexes indexes;
    int count;  // the last real point's anchor count
    int value;  // its spark value
};

TEST(SparkTable, TheLastRealPointKeepsItsValueInTheTwoEntriesBelowIt)
{
    // clang-format off
    const LastPointCase cases[] = {
        {"4000, нет after",             {11, 27, 28, 24, 0, 0, 0, 0, 0},    41, 13},
        {"5000, нет after",             {11, 27, 28, 24, 22, 0, 0, 0, 0},   33, 8},
        {"6000, нет after (preset 4)",  g_PresetAngleIndex[3],              28, 1},
        {"7000, нет after (preset 2)",  g_PresetAngleIndex[1],              24, 4},
        {"8000, нет after",             {11, 27, 28, 24, 22, 20, 17, 12, 0}, 21, 6},
        {"10000, the table's end",      g_PresetAngleIndex[5],              16, 7},
        {"10000 at its last option",    {0, 0, 0, 0, 1, 1, 1, 1, 13},       16, 1},
    };
    // clang-format on
    for (const LastPointCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SparkTable current = BuildSparkTable(c.indexes).value();
        const SparkTable earlier = BuildSparkTable(c.indexes, TableRule::kEarlier).value();
        for (int j = 0; j < kSparkTableSize; ++j) {
            if (j == c.count - 1 || j == c.count - 2) {
                EXPECT_EQ(current[j], c.value) << "entry " << j;
                EXPECT_EQ(earlier[j], 0) << "entry " << j;
            } else {
                EXPECT_EQ(current[j], earlier[j]) << "entry " << j;
            }
        }
        EXPECT_EQ(current[c.count], c.value);
        EXPECT_EQ(current[c.count - 3], 0);  // the hand-off to "нет" (or the table's end) stays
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
