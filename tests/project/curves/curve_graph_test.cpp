#include <gtest/gtest.h>

#include "project/curves/curve_graph.h"

using namespace project;

namespace {

constexpr double kPercent[kGraphPointCount] = {6.0, 9.2, 19.0, 28.8, 38.8, 48.6, 58.4, 68.2, 78.2, 91.0};

}  // namespace

TEST(CurveGraphColumns, AtTheLayoutsOwnFontTheyAreWholePixelsPerPercentOfThePlot)
{
    // A font 6 pixels wide: the columns are left + (W div 100) * percent.
    const platform::DialogUnits units{6, 13};
    for (int frameWidth : {518, 400, 307}) {
        SCOPED_TRACE(frameWidth);
        const CurveGraph graph(10, 20, frameWidth, 170, units);
        const int step = (graph.Right() - graph.Left()) / 100;
        for (int i = 0; i < kGraphPointCount; ++i)
            EXPECT_EQ(graph.Column(i), static_cast<int>(graph.Left() + step * kPercent[i])) << i;
    }
}

TEST(CurveGraphColumns, AWiderFontScalesTheStepWithItsDialogUnit)
{
    // A font 7 pixels wide, 1.75 pixels per dialog unit, and a frame that
    // leaves a plot 597 pixels wide: 5 pixels per percent at the layout's
    // scale become 5 * 1.75 / 1.5 = 35/6 pixels, truncated at the end.
    const platform::DialogUnits units{7, 15};
    const CurveGraph graph(32, 66, 604, 170, units);
    ASSERT_EQ(graph.Right() - graph.Left(), 597);
    const int offsets[kGraphPointCount] = {35, 53, 110, 168, 226, 283, 340, 397, 456, 530};
    for (int i = 0; i < kGraphPointCount; ++i)
        EXPECT_EQ(graph.Column(i), graph.Left() + offsets[i]) << i;
}
