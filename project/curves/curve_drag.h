#pragma once
// Changing a curve on its graph: a speed point picked with the mouse follows
// it up and down, snapping to the options of its list (the angles the
// firmware can realise at that speed, and "нет" below the lowest where the
// list offers it); the arrow keys move the selected point by one option (Up,
// Down) or select its neighbour (Left, Right). The "нет" rule holds as it does
// in the lists: a point after a "нет" point cannot be picked or selected.
#include <optional>

#include "project/curves/curve_graph.h"
#include "project/curves/curve_state.h"
#include "project/curves/none_rule.h"

namespace project {

// The option of `point` drawn nearest pixel row `row` of `graph`. "нет" is
// taken as lying one step (the gap to the next angle) below the lowest
// angle. On a tie `current` wins if it is one of those tied, otherwise the
// smaller advance, the engine's safer side.
int OptionAtRow(const CurveGraph& graph, int point, int row, int current);

// The curve with `option` at `point` and the "нет" rule applied; the same
// curve when that point cannot be changed.
CurveOptions WithOption(CurveOptions angleIndex, int point, int option);

enum class CurveKey { kUp, kDown, kLeft, kRight };

class CurveDrag {
public:
    // The selected speed point, 0 for 1000 rpm.
    int Selected() const { return m_selected; }
    bool Dragging() const { return m_dragging; }

    // A press at pixel (x, y) inside the plot picks the speed point whose
    // column is nearest x, if it can be changed, selects it and moves it to
    // row y: the curve it gives. Nothing is picked elsewhere.
    std::optional<CurveOptions> Press(const CurveGraph& graph, int x, int y, const CurveOptions& angleIndex);
    // While a point is picked, the curve with it moved to row y.
    std::optional<CurveOptions> Move(const CurveGraph& graph, int y, const CurveOptions& angleIndex) const;
    void Release() { m_dragging = false; }

    // An arrow key: the curve it gives (the same one when it only selects or
    // goes nowhere).
    CurveOptions Key(CurveKey key, const CurveOptions& angleIndex);

    // After the curve changed otherwise (a list, undo): the selection goes
    // back to the fastest point that can be changed when it is on one that
    // cannot.
    void Follow(const CurveOptions& angleIndex);

private:
    int m_selected = 0;
    bool m_dragging = false;
};

}  // namespace project
