// The option lists must hold exactly the angles the firmware can realise: each
// label is the advance that its spark value gives at the point's speed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "project/curves/angle_tables.h"

using namespace project;

namespace {

constexpr const char* kNone = "нет";

struct PointCase {
    int rpm;
    std::size_t options;
    int labelCount;  // timer counts per 60 degrees of crankshaft at this speed
};

constexpr PointCase kPoints[kSpeedPointCount] = {
    {1000, 50, 166}, {2000, 50, 83}, {3000, 40, 55}, {4000, 34, 41},  {5000, 29, 33},
    {6000, 25, 28},  {7000, 21, 24}, {8000, 18, 21}, {10000, 14, 17},
};

TEST(AngleTables, ListsHaveTheirLengthsAndParallelValues)
{
    for (int p = 0; p < kSpeedPointCount; ++p) {
        SCOPED_TRACE(kPoints[p].rpm);
        EXPECT_EQ(g_SpeedPoints[p].rpm, kPoints[p].rpm);
        EXPECT_EQ(g_SpeedPoints[p].labels.size(), kPoints[p].options);
        EXPECT_EQ(g_SpeedPoints[p].values.size(), kPoints[p].options);
    }
}

// A value v stands for (N - 4 - v) * 60 / N degrees; the labels round that.
TEST(AngleTables, EveryLabelMatchesTheAdvanceOfItsValue)
{
    for (int p = 0; p < kSpeedPointCount; ++p) {
        const SpeedPoint& point = g_SpeedPoints[p];
        const double n = kPoints[p].labelCount;
        for (std::size_t i = 0; i < point.labels.size(); ++i) {
            SCOPED_TRACE(std::to_string(point.rpm) + " rpm option " + std::to_string(i));
            if (std::string(point.labels[i]) == kNone) {
                EXPECT_EQ(point.values[i], 0);
                continue;
            }
            const double advance = (n - 4 - point.values[i]) * 60 / n;
            EXPECT_NEAR(std::atof(point.labels[i]), advance, 0.1 + 1e-9);
            if (i > 0 && point.values[i - 1] != 0) {
                EXPECT_LT(point.values[i], point.values[i - 1]) << "options count down";
            }
        }
    }
}

TEST(AngleTables, NoneIsOptionZeroFrom5000RpmOnlyAndZeroIsTheSparkAtN4)
{
    for (int p = 0; p < kSpeedPointCount; ++p) {
        const SpeedPoint& point = g_SpeedPoints[p];
        SCOPED_TRACE(point.rpm);
        EXPECT_EQ(std::string(point.labels[0]) == kNone, point.rpm >= 5000);
        for (std::size_t i = 1; i < point.labels.size(); ++i)
            EXPECT_NE(std::string(point.labels[i]), kNone);
        if (point.rpm >= 2000) {
            const std::size_t zero = point.rpm >= 5000 ? 1 : 0;
            EXPECT_STREQ(point.labels[zero], "0.0");
            EXPECT_EQ(point.values[zero], kPoints[p].labelCount - 4);
        }
    }
    EXPECT_STREQ(g_strAngles1000[0], "-1.5");
    EXPECT_EQ(g_bySparkValues1000[0], 166);
    EXPECT_STREQ(g_strAngles1000[4], "0.0");
    EXPECT_EQ(g_bySparkValues1000[4], 162);
    EXPECT_EQ(g_bySparkValues10000[1], 13);
}

// The spark values each preset selects, 1000 rpm first.
constexpr int kPresetValues[kPresetCount][kSpeedPointCount] = {
    {156, 62, 31, 19, 14, 11, 9, 0, 0}, {153, 52, 23, 13, 8, 5, 4, 0, 0},   {144, 40, 15, 7, 4, 3, 2, 0, 0},
    {137, 45, 28, 14, 6, 1, 0, 0, 0},   {150, 63, 34, 20, 13, 10, 0, 0, 0}, {141, 62, 37, 25, 19, 15, 12, 10, 7},
    {139, 47, 28, 18, 13, 10, 8, 6, 4}, {134, 54, 30, 19, 14, 11, 9, 7, 5},
};

TEST(Presets, SelectTheirValuesAndKeepEveryPointAboveANonePointNone)
{
    for (int k = 0; k < kPresetCount; ++k) {
        SCOPED_TRACE(g_strPresetNames[k]);
        bool none = false;
        for (int p = 0; p < kSpeedPointCount; ++p) {
            const int index = g_PresetAngleIndex[k][p];
            ASSERT_GE(index, 0);
            ASSERT_LT(static_cast<std::size_t>(index), g_SpeedPoints[p].values.size());
            EXPECT_EQ(g_SpeedPoints[p].values[index], kPresetValues[k][p]) << "point " << p;
            const bool isNone = std::string(g_SpeedPoints[p].labels[index]) == kNone;
            EXPECT_TRUE(isNone || !none) << "an angle above a \"нет\" point at " << p;
            none = none || isNone;
        }
    }
    // The steepest preset ends on the last and largest 6000 rpm option.
    EXPECT_EQ(g_PresetAngleIndex[3][5] + 1u, g_strAngles6000.size());
    EXPECT_STREQ(g_strAngles6000[g_PresetAngleIndex[3][5]], "49.3");
}

}  // namespace
