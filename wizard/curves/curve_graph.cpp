#include "wizard/curves/curve_graph.h"

#include <charconv>
#include <cstring>

#include "wizard/curves/angle_tables.h"

namespace {

// The plot area lies this many pixels inside the frame control's edges.
constexpr int kInsetLeft = 4, kInsetTop = 9, kInsetRight = 3, kInsetBottom = 3;

// Columns in percent of the plot width (whole pixels per percent): the start
// point, then 1000 ... 10000 rpm.
constexpr std::array<double, kGraphPointCount> kColumnPercent = {6.0,  9.2,  19.0, 28.8, 38.8,
                                                                 48.6, 58.4, 68.2, 78.2, 91.0};

// The vertical scale: -3 degrees at the bottom, 0.53 degrees per percent of
// the plot height, so 50 degrees at the top.
constexpr double kBottomAngle = -3.0;
constexpr double kDegreesPerPercent = 0.53;

// Grid rows in percent of the plot height, kept in single precision: 0, 10,
// 20, 30 and 40 degrees on that scale.
constexpr std::array<float, kGridRowCount> kGridPercent = {5.6603775f, 24.528301f, 43.396225f, 62.264153f,
                                                           81.13207f};

// The numeric value of an angle label: a decimal number with an optional
// minus sign, read the same whatever the locale.
double AngleOfLabel(const char* label)
{
    double value = 0.0;
    std::from_chars(label, label + std::strlen(label), value);
    return value;
}

} // namespace

GraphAngles CurveGraphAngles(const std::array<int, kSpeedPointCount>& angleIndex)
{
    GraphAngles angles{};
    angles[0] = kStartAngle;
    for (int p = 0; p < kSpeedPointCount; ++p) {
        const int option = angleIndex[p];
        // "нет" is the one option with spark value 0 (option 0 from 5000 rpm on).
        const bool none = g_SpeedPoints[p].values[option] == 0;
        angles[p + 1] = none ? kNoAngle : AngleOfLabel(g_SpeedPoints[p].labels[option]);
    }
    return angles;
}

CurveGraph::CurveGraph(int frameLeft, int frameTop, int frameWidth, int frameHeight)
    : m_left(frameLeft + kInsetLeft),
      m_top(frameTop + kInsetTop),
      m_right(frameLeft + frameWidth - kInsetRight),
      m_bottom(frameTop + frameHeight - kInsetBottom)
{
}

int CurveGraph::Column(int point) const
{
    const int pixelsPerPercent = (m_right - m_left) / 100;
    return static_cast<int>(m_left + pixelsPerPercent * kColumnPercent[point]);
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
