#pragma once
// Where the curve page draws its graph, in pixels of the page: the plot area
// inside the frame control around the graph, the column of each graph point,
// the row of an angle and the rows of the grid. Everything follows from the
// frame's rectangle and the dialog font's units, so the graph scales with
// whatever size the dialog font gives the controls and its columns stay above
// the speed labels.
#include <array>
#include <string_view>

#include "platform/dialog_template.h"
#include "project/curves/curve_state.h"

namespace project {

// Graph points: [0] the fixed start point, [1..9] the nine speed points.
constexpr int kGraphPointCount = kSpeedPointCount + 1;
using GraphAngles = std::array<double, kGraphPointCount>;

// Angle of the start point, left of the 1000 rpm column.
constexpr double kStartAngle = -1.0;
// Marks a speed point set to "нет"; such a point is not drawn.
constexpr double kNoAngle = 999.0;

// Grid rows are drawn at 0, 10, 20, 30 and 40 degrees.
constexpr int kGridRowCount = 5;

// The numeric value of an angle label: a decimal number with an optional
// minus sign, read the same whatever the locale.
double AngleOfLabel(std::string_view label);
// The angle of option `option` of speed point `point`; 0 for "нет".
double AngleOfOption(int point, int option);

// The graph points of a curve given by its option indexes (1000 rpm first):
// the start point, then each point's label as a number, or kNoAngle for "нет".
GraphAngles CurveGraphAngles(const std::array<int, kSpeedPointCount>& angleIndex);

class CurveGraph {
public:
    // The frame control's rectangle in the page's pixels, and the dialog
    // units of the page's font.
    CurveGraph(int frameLeft, int frameTop, int frameWidth, int frameHeight, const platform::DialogUnits& units);

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Right() const { return m_right; }
    int Bottom() const { return m_bottom; }

    // Column of graph point 0..9.
    int Column(int point) const;
    // Row of an angle in degrees: -3 lies on the bottom edge, 50 on the top.
    int Row(double angle) const;
    // Rows of the grid lines, 0 degrees first.
    std::array<int, kGridRowCount> GridRows() const;

private:
    int m_left, m_top, m_right, m_bottom;
    int m_fontWidth;  // the dialog font's average character width in pixels
};

}  // namespace project
