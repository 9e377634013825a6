#include <gtest/gtest.h>

#include <vector>

#include "project/curves/angle_tables.h"
#include "project/curves/curve_history.h"

using namespace project;

namespace {

// A step changed by hand from preset `preset` at 1000 rpm to option `option`.
EditedCurve ByHand(int preset, int option)
{
    EditedCurve curve = StartedCurve(preset, g_PresetAngleIndex[preset]);
    curve.angleIndex[0] = option;
    return curve;
}

}  // namespace

TEST(CurveHistory, UndoGoesBackThroughEveryStepToTheFirstAndRedoForwardToTheLast)
{
    const std::vector<EditedCurve> steps = {StartedCurve(1, g_PresetAngleIndex[1]), ByHand(1, 0), ByHand(1, 5),
                                            StartedCurve(5, g_PresetAngleIndex[5]), ByHand(5, 40)};
    CurveHistory history(steps.front());
    EXPECT_FALSE(history.CanUndo());
    for (std::size_t i = 1; i < steps.size(); ++i)
        history.Record(steps[i]);
    EXPECT_FALSE(history.CanRedo());
    for (std::size_t i = steps.size() - 1; i > 0; --i) {
        ASSERT_TRUE(history.CanUndo()) << i;
        EXPECT_EQ(history.Undo(), steps[i - 1]) << i;
    }
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.Undo(), steps.front());  // nothing before the first
    for (std::size_t i = 1; i < steps.size(); ++i) {
        ASSERT_TRUE(history.CanRedo()) << i;
        EXPECT_EQ(history.Redo(), steps[i]) << i;
    }
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Redo(), steps.back());
}

TEST(CurveHistory, AChangeAfterUndoDropsWhatWasUndoneAndShowingTheSameIsNoStep)
{
    CurveHistory history(StartedCurve(0, g_PresetAngleIndex[0]));
    history.Record(ByHand(0, 3));
    history.Record(ByHand(0, 3));
    history.Undo();
    EXPECT_FALSE(history.CanUndo()) << "the same step twice counts once";
    history.Redo();
    history.Record(ByHand(0, 4));
    history.Undo();
    history.Undo();
    history.Record(ByHand(0, 7));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Undo(), StartedCurve(0, g_PresetAngleIndex[0]));
    EXPECT_EQ(history.Redo(), ByHand(0, 7));
}

TEST(CurveHistory, KeepsTheNewestStepsUpToItsLimit)
{
    CurveHistory history(StartedCurve(0, g_PresetAngleIndex[0]));
    const std::size_t recorded = CurveHistory::kLimit + 10;
    for (std::size_t i = 0; i < recorded; ++i)
        history.Record(ByHand(0, static_cast<int>(i % 2)));
    std::size_t undone = 0;
    while (history.CanUndo()) {
        history.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, CurveHistory::kLimit - 1);
}

TEST(CurveHistory, ACurveIsChangedByHandWhileItDiffersFromItsStart)
{
    EXPECT_FALSE(StartedCurve(2, g_PresetAngleIndex[2]).ChangedByHand());
    EXPECT_TRUE(ByHand(2, 0).ChangedByHand());
    // The start is the curve shown last by a preset, a file or a project,
    // whatever the preset list shows.
    EXPECT_FALSE(StartedCurve(2, g_PresetAngleIndex[6]).ChangedByHand());
}
