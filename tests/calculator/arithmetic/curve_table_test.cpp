#include "calculator/arithmetic/curve_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/calculator/arithmetic/curve_examples.h"

namespace {

TEST(BuildCurveTable, ZeroAdvanceAtEverySpeed)
{
    const CurveTable table = BuildCurveTable(kZeroAdvancePoints);
    const std::pair<int, int> quoted[] = {{239, 0},   {238, 238}, {209, 206}, {208, 204},
                                          {166, 162}, {23, 19},   {6, 5},     {0, 0}};
    for (const auto& [index, value] : quoted)
        EXPECT_EQ(table[static_cast<std::size_t>(index)], value) << "entry " << index;
    EXPECT_EQ(table, kZeroAdvanceTable);
}

TEST(FormatCurveTable, ZeroAdvanceTextByteForByte)
{
    std::string expected;
    for (int k = 0; k < kCurveTableSize; ++k)
        expected += "retlw\t." + std::to_string(kZeroAdvanceTable[static_cast<std::size_t>(k)]) + "\t\t; " +
                    std::to_string(k) + "\r\n";
    const std::string text = FormatCurveTable(BuildCurveTable(kZeroAdvancePoints));
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.substr(0, 15), "retlw\t.0\t\t; 0\r\n");
    EXPECT_EQ(text.substr(text.size() - 17), "retlw\t.0\t\t; 239\r\n");
}

struct SegmentCase {
    const char* what;
    std::vector<CurvePoint> points;
    std::vector<std::pair<int, int>> entries;  // index, value
};

TEST(BuildCurveTable, Segments)
{
    const SegmentCase cases[] = {
        {"one point", {{100, 50}}, {{238, 238}, {100, 50}, {99, 50}, {98, 49}, {0, 0}, {239, 0}}},
        // 0.9 and 8.1 above the lower value: the fraction falls toward the upper point's value.
        {"rising values", {{20, 0}, {10, 9}}, {{20, 0}, {19, 0}, {11, 8}, {10, 9}, {9, 9}, {5, 5}}},
        // A rising index writes nothing; the final and top segments overlap,
        // the top one written last.
        {"rising index", {{100, 96}, {150, 146}}, {{150, 148}, {149, 147}, {100, 96}, {99, 97}}},
        // Beyond the table: the point keeps its index for the slope, the top
        // segment writes nothing, entry 239 is still 0.
        {"first point beyond 239", {{260, 256}, {200, 196}}, {{239, 0}, {238, 234}, {200, 196}, {199, 196}}},
        {"only point beyond 239", {{300, 296}}, {{239, 0}, {238, 235}, {0, 0}}},
        {"no points", {}, {{239, 0}, {238, 238}, {120, 120}, {0, 0}}},
        {"all points at 0", {{0, 0}, {0, 0}}, {{239, 0}, {238, 238}, {1, 1}, {0, 0}}},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CurveTable table = BuildCurveTable(c.points);
        for (const auto& [index, value] : c.entries)
            EXPECT_EQ(table[static_cast<std::size_t>(index)], value) << "entry " << index;
    }
}

TEST(BuildCurveTable, ExtremePointsWrapLike32BitIntegers)
{
    // Far outside anything the wizard offers: rises and sums wrap at 32 bits,
    // nothing is written outside the table and nothing overflows.
    const std::vector<CurvePoint> points = {
        {INT32_MAX, INT32_MIN}, {239, INT32_MAX}, {120, INT32_MIN}, {-5, INT32_MAX}, {INT32_MIN, 0}};
    const CurveTable table = BuildCurveTable(points);
    EXPECT_EQ(table[239], 0);
    EXPECT_EQ(table[238], INT32_MAX);  // rise MIN - MAX wraps to 1; the step is 0
    EXPECT_EQ(table[121], INT32_MAX);
    EXPECT_EQ(table[120], INT32_MIN);  // MAX + 1 wraps
    EXPECT_EQ(table[0], INT32_MIN);    // the segment to index -5 reaches 0
}

}  // namespace
