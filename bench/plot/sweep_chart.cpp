#include "bench/plot/sweep_chart.h"

#include <QAreaSeries>
#include <QChart>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace bench {
namespace {

// Each curve's colour and marker shape: the shape tells them apart where
// colours do not.
struct CurveLook {
    QRgb colour;
    QScatterSeries::MarkerShape marker;
    const char* legend;  // short, so that the legend has room for all
};
constexpr CurveLook kLooks[] = {
    {0x1565c0, QScatterSeries::MarkerShapeCircle, "по умолчанию (●)"},
    {0x2e7d32, QScatterSeries::MarkerShapeRectangle, "хар. 1 (■)"},
    {0xc62828, QScatterSeries::MarkerShapeTriangle, "хар. 2 (▲)"},
};
constexpr double kAxisEndRpm = 10500;  // room for the 10000 rpm point and its marker
constexpr int kRpmTick = 1000;
constexpr int kBandAlpha = 60;

struct Axes {
    QValueAxis* rpm;
    QValueAxis* advance;
    QValueAxis* dwell;
};

void Attach(QChart* chart, QAbstractSeries* series, QValueAxis* x, QValueAxis* y, bool inLegend)
{
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    for (QLegendMarker* marker : chart->legend()->markers(series))
        marker->setVisible(inLegend);
}

QScatterSeries* Markers(const QString& name, QScatterSeries::MarkerShape shape, QColor fill, QColor border, qreal size)
{
    auto* series = new QScatterSeries;
    series->setName(name);
    series->setMarkerShape(shape);
    series->setMarkerSize(size);
    series->setColor(fill);
    series->setBorderColor(border);
    return series;
}

// The range the advance axis must show, widened by every value drawn.
struct Range {
    double low = 0, high = 10;
    void Take(double value)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    }
};

// The realised advance of one curve: the band of its passages' spread, the
// mean line, markers at the nine points, and the passages at the exit.
void AddRealised(QChart* chart, const Axes& axes, const CurveRun& curve, const CurveTargets& targets, Range& range)
{
    const CurveLook& look = kLooks[static_cast<int>(curve.role)];
    const QColor colour(look.colour);
    auto* mean = new QLineSeries;
    mean->setName(QString::fromUtf8(look.legend));
    mean->setPen(QPen(colour, 2.5));
    auto* low = new QLineSeries;
    auto* high = new QLineSeries;
    auto* atPoints = Markers({}, look.marker, colour, colour.darker(), 10);
    auto* atExit = Markers({}, QScatterSeries::MarkerShapeRotatedRectangle, Qt::white, colour, 8);
    for (const SpeedRow& row : curve.rows) {
        if (!row.advanceMean)
            continue;
        mean->append(row.rpm, *row.advanceMean);
        low->append(row.rpm, *row.advanceLow);
        high->append(row.rpm, *row.advanceHigh);
        range.Take(*row.advanceLow);
        range.Take(*row.advanceHigh);
        if (TargetAt(targets, row.rpm))
            atPoints->append(row.rpm, *row.advanceMean);
        double exitSum = 0;
        int exits = 0;
        for (std::size_t i = static_cast<std::size_t>(row.settle); i < row.passages.size(); ++i) {
            const PassageRecord& p = row.passages[i];
            if (!p.sparkTicks.empty() && p.sparkTicks.front() == p.exitTick) {
                exitSum += *AdvanceOf(p);
                ++exits;
            }
        }
        if (exits > 0)
            atExit->append(row.rpm, exitSum / exits);
    }
    auto* band = new QAreaSeries(high, low);
    QColor bandColour = colour;
    bandColour.setAlpha(kBandAlpha);
    band->setBrush(bandColour);
    band->setPen(Qt::NoPen);
    Attach(chart, band, axes.rpm, axes.advance, false);
    Attach(chart, mean, axes.rpm, axes.advance, true);
    Attach(chart, atPoints, axes.rpm, axes.advance, false);
    Attach(chart, atExit, axes.rpm, axes.advance, false);
}

// The chosen curve: a thin dotted line through the nine points with hollow
// markers, broken where a point says "нет".
void AddTargets(QChart* chart, const Axes& axes, CurveRole role, const CurveTargets& targets, Range& range)
{
    const CurveLook& look = kLooks[static_cast<int>(role)];
    const QColor colour(look.colour);
    auto* markers = Markers({}, look.marker, Qt::white, colour, 9);
    QLineSeries* piece = nullptr;
    for (const TargetPoint& target : targets) {
        if (!target.degrees) {
            piece = nullptr;
            continue;
        }
        if (!piece) {
            piece = new QLineSeries;
            piece->setPen(QPen(colour, 1.5, Qt::DotLine));
            Attach(chart, piece, axes.rpm, axes.advance, false);
        }
        piece->append(target.rpm, *target.degrees);
        markers->append(target.rpm, *target.degrees);
        range.Take(*target.degrees);
    }
    Attach(chart, markers, axes.rpm, axes.advance, false);
}

// A second project's realised means, dashed in the curves' colours.
void AddCompared(QChart* chart, const Axes& axes, const SweepResult& sweep, Range& range)
{
    for (const CurveRun& curve : sweep.curves) {
        auto* line = new QLineSeries;
        line->setName(QString::fromUtf8(kLooks[static_cast<int>(curve.role)].legend) + QStringLiteral(", сравн."));
        line->setPen(QPen(QColor(kLooks[static_cast<int>(curve.role)].colour), 1.8, Qt::DashLine));
        for (const SpeedRow& row : curve.rows)
            if (row.advanceMean) {
                line->append(row.rpm, *row.advanceMean);
                range.Take(*row.advanceMean);
            }
        Attach(chart, line, axes.rpm, axes.advance, true);
    }
}

// The coil's dwell of the default curve: the three curves share it.
double AddDwell(QChart* chart, const Axes& axes, const SweepResult& sweep)
{
    double highest = 1;
    if (sweep.curves.empty())
        return highest;
    auto* dwell = new QLineSeries;
    dwell->setName(QStringLiteral("накопление"));
    dwell->setPen(QPen(Qt::darkGray, 1.2, Qt::DashDotLine));
    for (const SpeedRow& row : sweep.curves.front().rows)
        if (row.dwellMs) {
            dwell->append(row.rpm, *row.dwellMs);
            highest = std::max(highest, *row.dwellMs);
        }
    Attach(chart, dwell, axes.rpm, axes.dwell, true);
    return highest;
}

}  // namespace

QChart* BuildSweepChart(const BenchRun& run, const QString& title, const BenchRun* compare)
{
    auto* chart = new QChart;
    // The key to the lines goes under the title: on the axis it would be cut
    // off in a window of ordinary height.
    chart->setTitle(title.toHtmlEscaped() +
                    QStringLiteral("<br>линия — среднее, полоса — разброс, пунктир — выбранная кривая"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(8, 8, 16, 8));
    Axes axes{new QValueAxis, new QValueAxis, new QValueAxis};
    axes.rpm->setRange(0, kAxisEndRpm);
    axes.rpm->setTickType(QValueAxis::TicksDynamic);
    axes.rpm->setTickAnchor(0);
    axes.rpm->setTickInterval(kRpmTick);
    axes.rpm->setLabelFormat(QStringLiteral("%i"));
    axes.rpm->setTitleText(QStringLiteral("Частота вращения, об/мин"));
    axes.advance->setTitleText(QStringLiteral("УОЗ, °"));
    axes.dwell->setTitleText(QStringLiteral("Накопление, мс"));
    chart->addAxis(axes.rpm, Qt::AlignBottom);
    chart->addAxis(axes.advance, Qt::AlignLeft);
    chart->addAxis(axes.dwell, Qt::AlignRight);

    Range range;
    for (const CurveRun& curve : run.sweep.curves) {
        const CurveTargets& targets = run.targets[static_cast<int>(curve.role)];
        AddRealised(chart, axes, curve, targets, range);
        AddTargets(chart, axes, curve.role, targets, range);
    }
    if (compare)
        AddCompared(chart, axes, compare->sweep, range);
    if (!run.verdict.misses.empty()) {
        auto* missed = Markers(QStringLiteral("мимо метки"), QScatterSeries::MarkerShapeStar, Qt::black, Qt::black, 16);
        for (const PointMiss& miss : run.verdict.misses)
            if (miss.realised)
                missed->append(miss.rpm, *miss.realised);
        Attach(chart, missed, axes.rpm, axes.advance, true);
    }
    const double dwellHigh = AddDwell(chart, axes, run.sweep);

    // Grid lines every 10 degrees; the dwell axis shares them with a whole
    // number of milliseconds per line.
    const double bottom = std::floor(range.low / 10) * 10, top = std::ceil(range.high / 10) * 10 + 10;
    const int lines = static_cast<int>((top - bottom) / 10);
    axes.advance->setRange(bottom, top);
    axes.advance->setTickCount(lines + 1);
    axes.advance->setLabelFormat(QStringLiteral("%i"));
    axes.dwell->setRange(0, std::ceil(dwellHigh / lines) * lines);
    axes.dwell->setTickCount(lines + 1);
    axes.dwell->setLabelFormat(QStringLiteral("%i"));
    return chart;
}

QImage RenderSweepChart(const BenchRun& run, const QString& title, const BenchRun* compare, QSize size, double scale)
{
    QGraphicsScene scene;
    QChart* chart = BuildSweepChart(run, title, compare);
    scene.addItem(chart);  // the scene owns it now
    chart->setGeometry(0, 0, size.width(), size.height());
    QImage image(size * scale, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), image.size()), QRectF(QPointF(0, 0), size));
    return image;
}

void SweepChartView::mouseMoveEvent(QMouseEvent* event)
{
    QChartView::mouseMoveEvent(event);
    QChart* plot = chart();
    const auto series = plot ? plot->series() : QList<QAbstractSeries*>();
    // The first line of the advance: any series on the rpm and advance axes maps the same.
    const auto onAdvance = std::find_if(series.begin(), series.end(), [plot](QAbstractSeries* s) {
        return s->attachedAxes().contains(plot->axes(Qt::Horizontal).value(0)) &&
               s->attachedAxes().contains(plot->axes(Qt::Vertical).value(0));
    });
    if (onAdvance == series.end())
        return;
    const QPointF scenePoint = mapToScene(event->position().toPoint());
    const QPointF chartPoint = plot->mapFromScene(scenePoint);
    const QPointF value = plot->mapToValue(chartPoint, *onAdvance);
    emit Hovered(value.x(), value.y(), plot->plotArea().contains(chartPoint));
}

void SweepChartView::leaveEvent(QEvent* event)
{
    QChartView::leaveEvent(event);
    emit Hovered(0, 0, false);
}

}  // namespace bench
