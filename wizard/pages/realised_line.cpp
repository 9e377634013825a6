#include "wizard/pages/realised_line.h"

#include <QPainterPath>
#include <QPen>

#include "project/curves/angle_tables.h"

double RealisedSpeedColumn(const project::CurveGraph& graph, int rpm)
{
    // Graph point p + 1 stands for speed point p.
    const auto& points = project::g_SpeedPoints;
    if (rpm <= points.front().rpm)
        return graph.Column(1);
    for (int p = 0; p + 1 < project::kSpeedPointCount; ++p) {
        const int low = points[p].rpm, high = points[p + 1].rpm;
        if (rpm <= high)
            return graph.Column(p + 1) + (graph.Column(p + 2) - graph.Column(p + 1)) * double(rpm - low) / (high - low);
    }
    return graph.Column(project::kSpeedPointCount);
}

void DrawRealisedLine(QPainter& painter, const project::CurveGraph& graph, const bench::RealisedAdvance& advance)
{
    painter.save();
    painter.setClipRect(QRect(QPoint(graph.Left(), graph.Top()), QPoint(graph.Right(), graph.Bottom())));
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath path;
    bool broken = true;
    for (const bench::RealisedSpeed& speed : advance.line) {
        if (!speed.advance) {
            broken = true;
            continue;
        }
        const QPointF point(RealisedSpeedColumn(graph, speed.rpm), graph.Row(*speed.advance));
        if (broken)
            path.moveTo(point);
        else
            path.lineTo(point);
        broken = false;
    }
    painter.setPen(QPen(kRealisedLineColour, kRealisedPenWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);

    // A ring around what the engine got there, or around the chosen angle
    // where no spark came.
    painter.setPen(QPen(kRealisedMissColour, kRealisedPenWidth));
    for (const bench::RealisedPoint& point : advance.points) {
        if (!point.missed)
            continue;
        const double angle = point.realised ? *point.realised : point.target.value_or(0.0);
        painter.drawEllipse(QPointF(RealisedSpeedColumn(graph, point.rpm), graph.Row(angle)), kRealisedMissRadius,
                            kRealisedMissRadius);
    }
    painter.restore();
}

QString RealisedCaption(const platform::Expected<bench::RealisedAdvance>& result)
{
    return QString::fromStdString(result ? bench::RealisedSummaryText(*result)
                                         : bench::RealisedFailureText(result.error()));
}
