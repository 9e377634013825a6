#include "project/curves/curve_drag.h"

#include <cstdlib>

#include "project/curves/angle_tables.h"
#include "project/curves/none_rule.h"

namespace project {

namespace {

int OptionCount(int point)
{
    return static_cast<int>(g_SpeedPoints[point].labels.size());
}

// The angle a "нет" option stands for on the graph: one step below the lowest.
double NoneAngle(int point)
{
    const double lowest = AngleOfOption(point, 1), next = AngleOfOption(point, 2);
    return lowest - (next - lowest);
}

}  // namespace

int OptionAtRow(const CurveGraph& graph, int point, int row, int current)
{
    // Options run from the smallest advance up, so the first of a tie is the
    // smaller one.
    int best = -1, bestDistance = 0;
    for (int option = 0; option < OptionCount(point); ++option) {
        const double angle = IsNoneOption(point, option) ? NoneAngle(point) : AngleOfOption(point, option);
        const int distance = std::abs(graph.Row(angle) - row);
        if (best < 0 || distance < bestDistance || (distance == bestDistance && option == current)) {
            best = option;
            bestDistance = distance;
        }
    }
    return best;
}

CurveOptions WithOption(CurveOptions angleIndex, int point, int option)
{
    if (!IsEditablePoint(angleIndex, point))
        return angleIndex;
    angleIndex[point] = option;
    return WithNoneRule(angleIndex);
}

std::optional<CurveOptions> CurveDrag::Press(const CurveGraph& graph, int x, int y, const CurveOptions& angleIndex)
{
    if (x < graph.Left() || x >= graph.Right() || y < graph.Top() || y >= graph.Bottom())
        return std::nullopt;
    int nearest = 0;
    for (int p = 1; p < kSpeedPointCount; ++p)
        if (std::abs(graph.Column(p + 1) - x) < std::abs(graph.Column(nearest + 1) - x))
            nearest = p;
    if (!IsEditablePoint(angleIndex, nearest))
        return std::nullopt;
    m_selected = nearest;
    m_dragging = true;
    return Move(graph, y, angleIndex);
}

std::optional<CurveOptions> CurveDrag::Move(const CurveGraph& graph, int y, const CurveOptions& angleIndex) const
{
    if (!m_dragging)
        return std::nullopt;
    return WithOption(angleIndex, m_selected, OptionAtRow(graph, m_selected, y, angleIndex[m_selected]));
}

CurveOptions CurveDrag::Key(CurveKey key, const CurveOptions& angleIndex)
{
    const int option = angleIndex[m_selected];
    switch (key) {
    case CurveKey::kUp:
        return option + 1 < OptionCount(m_selected) ? WithOption(angleIndex, m_selected, option + 1) : angleIndex;
    case CurveKey::kDown:
        return option > 0 ? WithOption(angleIndex, m_selected, option - 1) : angleIndex;
    case CurveKey::kLeft:
        if (m_selected > 0)
            --m_selected;
        break;
    case CurveKey::kRight:
        if (m_selected + 1 < kSpeedPointCount && IsEditablePoint(angleIndex, m_selected + 1))
            ++m_selected;
        break;
    }
    return angleIndex;
}

void CurveDrag::Follow(const CurveOptions& angleIndex)
{
    while (!IsEditablePoint(angleIndex, m_selected))
        --m_selected;
}

}  // namespace project
