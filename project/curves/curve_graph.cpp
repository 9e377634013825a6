#include "project/curves/curve_graph.h"

#include <charconv>

#include "project/curves/angle_tables.h"
#include "project/curves/none_rule.h"

namespace project {

namespace {

// The plot area lies this many pixels inside the frame control's edges.
constexpr int kInsetLeft = 4, kInsetTop = 9, kInsetRight = 3, kInsetBottom = 3;

// Columns in tenths of a percent of the plot width: the start point, then
// 1000 ... 10000 rpm.
constexpr std::array<int, kGraphPointCount> kColumnTenths = {60, 92, 190, 288, 388, 486, 584, 682, 782, 910};

// The columns and the speed labels under the graph were laid out together for
// a dialog font 6 pixels wide on average (1.5 pixels per dialog unit), where a
// percent of the plot is the plot's width in whole pixels divided by 100. The
// step keeps that geometry in dialog units: it is worked out at that font's
// scale and then scaled to the font in use, so that a wider font moves the
// columns with the labels.
constexpr int kLayoutFontWidth = 6;

// The vertical scale: -3 degrees at the bottom, 0.53 degrees per percent of
// the plot height, so 50 degrees at the top.
constexpr double kBottomAngle = -3.0;
constexpr double kDegreesPerPercent = 0.53;

// Grid rows in percent of the plot height, kept in single precision: 0, 10,
// 20, 30 and 40 degrees on that scale.
constexpr std::array<float, kGridRowCount> kGridPercent = {5.6603775f, 24.528301f, 43.396225f, 62.264153f, 81.13207f};

}  // namespace

double AngleOfLabel(std::string_view label)
{
    double value = 0.0;
    std::from_chars(label.data(), label.data() + label.size(), value);
    return value;
}

double AngleOfOption(int point, int option)
{
    return AngleOfLabel(g_SpeedPoints[point].labels[option]);
}

GraphAngles CurveGraphAngles(const std::array<int, kSpeedPointCount>& angleIndex)
{
    GraphAngles angles{};
    angles[0] = kStartAngle;
    for (int p = 0; p < kSpeedPointCount; ++p) {
        const int option = angleIndex[p];
        angles[p + 1] = IsNoneOption(p, option) ? kNoAngle : AngleOfOption(p, option);
    }
    return angles;
}

CurveGraph::CurveGraph(int frameLeft, int frameTop, int frameWidth, int frameHeight, const platform::DialogUnits& units)
    : m_left(frameLeft + kInsetLeft), m_top(frameTop + kInsetTop), m_right(frameLeft + frameWidth - kInsetRight),
      m_bottom(frameTop + frameHeight - kInsetBottom), m_fontWidth(units.baseX)
{
}

int CurveGraph::Column(int point) const
{
    // Whole pixels per percent at the layout's scale; in the font in use one
    // percent is that many times fontWidth / kLayoutFontWidth pixels. Integer
    // arithmetic, so that the final truncation toward zero is exact.
    const int layoutPixelsPerPercent = (m_right - m_left) * kLayoutFontWidth / m_fontWidth / 100;
    return m_left + layoutPixelsPerPercent * m_fontWidth * kColumnTenths[point] / (kLayoutFontWidth * 10);
}

int CurveGraph::Row(double angle) const
{
    const double percent = (angle - kBottomAngle) / kDegreesPerPercent;
    return static_cast<int>(m_bottom - (m_bottom - m_top) / 100.0 * percent);
}

std::array<int, kGridRowCount> CurveGraph::GridRows() const
{
    std::array<int, kGridRowCount> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(m_bottom - (m_bottom - m_top) / 100.0 * kGridPercent[i]);
    return rows;
}

}  // namespace project
