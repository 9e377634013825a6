#include <gtest/gtest.h>

#include <set>

#include "project/curves/angle_tables.h"
#include "project/curves/curve_drag.h"
#include "project/curves/none_rule.h"

using namespace project;

namespace {

// A graph tall enough for every option of every point to have a row of its
// own, and one so short that neighbouring options share rows.
const platform::DialogUnits kUnits{6, 13};
const CurveGraph kTall(10, 20, 518, 2000, kUnits);
const CurveGraph kShort(10, 20, 518, 60, kUnits);

int OptionCount(int point)
{
    return static_cast<int>(g_SpeedPoints[point].labels.size());
}

// The row of an option's marker; "нет" has none.
int MarkerRow(const CurveGraph& graph, int point, int option)
{
    return graph.Row(AngleOfLabel(g_SpeedPoints[point].labels[option]));
}

const CurveOptions kOpposed2 = g_PresetAngleIndex[1];  // 8000 and 10000 rpm "нет"
const CurveOptions kIzh = g_PresetAngleIndex[5];       // an angle at every point

}  // namespace

TEST(CurveDragSnap, EveryOptionOfEveryPointIsTakenAtItsOwnRow)
{
    for (int p = 0; p < kSpeedPointCount; ++p) {
        SCOPED_TRACE(g_SpeedPoints[p].rpm);
        std::set<int> rows;
        for (int option = OffersNone(p) ? 1 : 0; option < OptionCount(p); ++option) {
            const int row = MarkerRow(kTall, p, option);
            rows.insert(row);
            // Whatever the point showed before, and a pixel either way.
            for (int current : {0, option, OptionCount(p) - 1})
                EXPECT_EQ(OptionAtRow(kTall, p, row, current), option) << option;
            EXPECT_EQ(OptionAtRow(kTall, p, row + 1, 0), option) << option;
            EXPECT_EQ(OptionAtRow(kTall, p, row - 1, 0), option) << option;
        }
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(OptionCount(p) - (OffersNone(p) ? 1 : 0)));
        // Far above the plot: the largest advance.
        EXPECT_EQ(OptionAtRow(kTall, p, kTall.Top() - 500, 0), OptionCount(p) - 1);
    }
}

TEST(CurveDragSnap, BelowTheLowestAngleAPointThatOffersNoneTakesItTheOthersStayAtTheLowest)
{
    for (int p = 0; p < kSpeedPointCount; ++p) {
        SCOPED_TRACE(g_SpeedPoints[p].rpm);
        const int far = kTall.Bottom() + 500;
        if (!OffersNone(p)) {
            EXPECT_EQ(OptionAtRow(kTall, p, far, 5), 0);
            continue;
        }
        const int lowest = MarkerRow(kTall, p, 1), step = lowest - MarkerRow(kTall, p, 2);
        // Nearer to the lowest angle than to a step below it: still that angle.
        EXPECT_EQ(OptionAtRow(kTall, p, lowest + step / 2 - 2, 5), 1);
        EXPECT_EQ(OptionAtRow(kTall, p, lowest + step / 2 + 2, 5), 0);
        EXPECT_EQ(OptionAtRow(kTall, p, lowest + step, 5), 0);
        EXPECT_EQ(OptionAtRow(kTall, p, far, 5), 0);
        EXPECT_TRUE(IsNoneOption(p, OptionAtRow(kTall, p, far, 5)));
    }
}

TEST(CurveDragSnap, OptionsSharingARowKeepTheOneShownOtherwiseTheSmallerAdvance)
{
    // At 1000 rpm on the short graph: the first row that two options share.
    int first = -1;
    for (int option = 0; option + 1 < OptionCount(0) && first < 0; ++option)
        if (MarkerRow(kShort, 0, option) == MarkerRow(kShort, 0, option + 1))
            first = option;
    ASSERT_GE(first, 0);
    const int row = MarkerRow(kShort, 0, first);
    int last = first;
    while (last + 1 < OptionCount(0) && MarkerRow(kShort, 0, last + 1) == row)
        ++last;
    for (int current = first; current <= last; ++current)
        EXPECT_EQ(OptionAtRow(kShort, 0, row, current), current);
    EXPECT_EQ(OptionAtRow(kShort, 0, row, OptionCount(0) - 1), first);
}

TEST(CurveDragRule, NoneReachesEveryFasterPointAndAPointAfterNoneStaysAsItIs)
{
    const struct {
        const char* what;
        CurveOptions from;
        int point, option;
        CurveOptions to;
    } cases[] = {
        {"5000 rpm to нет", kIzh, 4, 0, {20, 17, 14, 12, 0, 0, 0, 0, 0}},
        {"an angle at 8000 rpm after нет at 7000 opens nothing",
         {20, 17, 14, 12, 11, 10, 0, 0, 0},
         7,
         5,
         {20, 17, 14, 12, 11, 10, 0, 0, 0}},
        {"an angle at 7000 rpm again: the faster points stay нет",
         {20, 17, 14, 12, 11, 10, 0, 0, 0},
         6,
         4,
         {20, 17, 14, 12, 11, 10, 4, 0, 0}},
        {"1000 rpm to its first option", kOpposed2, 0, 0, {0, 27, 28, 24, 22, 20, 17, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WithOption(c.from, c.point, c.option), c.to);
    }
    for (int p = 0; p < kSpeedPointCount; ++p)
        EXPECT_EQ(IsEditablePoint(kOpposed2, p), p <= 7) << p;
}

TEST(CurveDragMouse, APressPicksTheNearestColumnAndTheDragFollowsUntilRelease)
{
    for (int p = 0; p < kSpeedPointCount; ++p) {
        SCOPED_TRACE(g_SpeedPoints[p].rpm);
        CurveDrag drag;
        const int x = kTall.Column(p + 1) + (p % 2 == 0 ? 3 : -3);
        const std::optional<CurveOptions> pressed = drag.Press(kTall, x, MarkerRow(kTall, p, 3), kIzh);
        ASSERT_TRUE(pressed);
        EXPECT_EQ(drag.Selected(), p);
        EXPECT_EQ(*pressed, WithOption(kIzh, p, 3));
        const std::optional<CurveOptions> moved = drag.Move(kTall, MarkerRow(kTall, p, 7), *pressed);
        ASSERT_TRUE(moved);
        EXPECT_EQ(*moved, WithOption(kIzh, p, 7));
        drag.Release();
        EXPECT_FALSE(drag.Move(kTall, MarkerRow(kTall, p, 2), *moved));
    }
}

TEST(CurveDragMouse, NothingIsPickedOutsideThePlotOrAfterANonePoint)
{
    CurveDrag drag;
    const int row = MarkerRow(kTall, 2, 3);
    EXPECT_FALSE(drag.Press(kTall, kTall.Left() - 1, row, kIzh));
    EXPECT_FALSE(drag.Press(kTall, kTall.Right(), row, kIzh));
    EXPECT_FALSE(drag.Press(kTall, kTall.Column(3), kTall.Top() - 1, kIzh));
    EXPECT_FALSE(drag.Press(kTall, kTall.Column(3), kTall.Bottom(), kIzh));
    // 10000 rpm follows the "нет" at 8000 rpm; 8000 rpm itself can be picked.
    EXPECT_FALSE(drag.Press(kTall, kTall.Column(9), row, kOpposed2));
    EXPECT_FALSE(drag.Dragging());
    EXPECT_FALSE(drag.Move(kTall, row, kOpposed2));
    EXPECT_TRUE(drag.Press(kTall, kTall.Column(8), row, kOpposed2));
}

TEST(CurveDragKeys, UpAndDownStepThroughEveryOptionLeftAndRightSelectANeighbour)
{
    CurveDrag drag;
    CurveOptions curve = kIzh;
    for (int p = 0; p < kSpeedPointCount; ++p) {
        SCOPED_TRACE(g_SpeedPoints[p].rpm);
        EXPECT_EQ(drag.Selected(), p);
        while (curve[p] > 0)
            curve = drag.Key(CurveKey::kDown, curve);
        EXPECT_EQ(drag.Key(CurveKey::kDown, curve), curve) << "below the first option";
        for (int option = 1; option < OptionCount(p); ++option) {
            curve = drag.Key(CurveKey::kUp, curve);
            EXPECT_EQ(curve[p], option);
        }
        EXPECT_EQ(drag.Key(CurveKey::kUp, curve), curve) << "above the last option";
        EXPECT_EQ(drag.Key(CurveKey::kRight, curve), curve);
    }
    EXPECT_EQ(drag.Selected(), kSpeedPointCount - 1);
    for (int p = kSpeedPointCount - 1; p > 0; --p)
        drag.Key(CurveKey::kLeft, curve);
    EXPECT_EQ(drag.Selected(), 0);
    drag.Key(CurveKey::kLeft, curve);
    EXPECT_EQ(drag.Selected(), 0);
}

TEST(CurveDragKeys, DownToNoneClosesTheFasterPointsToTheSelection)
{
    CurveDrag drag;
    CurveOptions curve = kIzh;
    for (int p = 0; p < 4; ++p)
        drag.Key(CurveKey::kRight, curve);
    ASSERT_EQ(drag.Selected(), 4);
    while (curve[4] > 0)
        curve = drag.Key(CurveKey::kDown, curve);
    EXPECT_EQ(curve, (CurveOptions{20, 17, 14, 12, 0, 0, 0, 0, 0}));
    EXPECT_EQ(drag.Key(CurveKey::kRight, curve), curve);
    EXPECT_EQ(drag.Selected(), 4) << "6000 rpm follows the нет and cannot be selected";
    curve = drag.Key(CurveKey::kUp, curve);
    drag.Key(CurveKey::kRight, curve);
    EXPECT_EQ(drag.Selected(), 5);

    // The curve changed elsewhere: the selection goes back onto a point that
    // can be changed.
    drag.Follow({20, 17, 0, 0, 1, 0, 0, 0, 0});
    EXPECT_EQ(drag.Selected(), 5) << "5000 rpm has an angle";
    drag.Follow({20, 17, 14, 12, 0, 0, 0, 0, 0});
    EXPECT_EQ(drag.Selected(), 4);
}
