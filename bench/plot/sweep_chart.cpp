#include "bench/plot/sweep_chart.h"

#include <algorithm>
#include <cmath>

#include <QChart>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>

using namespace project;

namespace bench {
namespace {

constexpr QRgb kCurveColours[] = {0x1565c0, 0x2e7d32, 0xc62828};  // default, 1, 2
constexpr double kMaxRpm = 10000;

void Attach(QChart* chart, QAbstractSeries* series, QValueAxis* x, QValueAxis* y, bool inLegend)
{
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    for (QLegendMarker* marker : chart->legend()->markers(series))
        marker->setVisible(inLegend);
}

}  // namespace

QChart* BuildSweepChart(const SweepResult& sweep, const RoleTargets& targets, const QString& title,
                        const std::vector<PointMiss>& misses)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* rpm = new QValueAxis;
    rpm->setRange(0, kMaxRpm);
    rpm->setTickCount(6);
    rpm->setLabelFormat(QStringLiteral("%i"));
    rpm->setTitleText(QStringLiteral("Частота вращения, об/мин"));
    auto* advance = new QValueAxis;
    advance->setTitleText(QStringLiteral("УОЗ, ° (точки — цель)"));
    auto* dwell = new QValueAxis;
    dwell->setTitleText(QStringLiteral("Накопление, мс (пунктир)"));
    chart->addAxis(rpm, Qt::AlignBottom);
    chart->addAxis(advance, Qt::AlignLeft);
    chart->addAxis(dwell, Qt::AlignRight);

    double low = 0, high = 10, dwellHigh = 1;
    for (const CurveRun& run : sweep.curves) {
        const QColor colour(kCurveColours[static_cast<int>(run.role)]);
        auto* realised = new QLineSeries;
        realised->setName(QString::fromUtf8(CurveName(run.role)));
        realised->setPen(QPen(colour, 2));
        auto* coil = new QLineSeries;
        coil->setPen(QPen(colour, 1, Qt::DashLine));
        for (const SpeedRow& row : run.rows) {
            if (row.advanceMean) {
                realised->append(row.rpm, *row.advanceMean);
                low = std::min(low, *row.advanceMean);
                high = std::max(high, *row.advanceMean);
            }
            if (row.dwellMs) {
                coil->append(row.rpm, *row.dwellMs);
                dwellHigh = std::max(dwellHigh, *row.dwellMs);
            }
        }
        auto* goals = new QScatterSeries;
        goals->setColor(colour);
        goals->setBorderColor(colour.darker());
        goals->setMarkerSize(9);
        for (const TargetPoint& target : targets[static_cast<int>(run.role)]) {
            if (!target.degrees)
                continue;
            goals->append(target.rpm, *target.degrees);
            high = std::max(high, *target.degrees);
        }
        Attach(chart, realised, rpm, advance, true);
        Attach(chart, goals, rpm, advance, false);
        Attach(chart, coil, rpm, dwell, false);
    }
    if (!misses.empty()) {
        auto* missed = new QScatterSeries;
        missed->setName(QStringLiteral("мимо метки"));
        missed->setMarkerShape(QScatterSeries::MarkerShapeStar);
        missed->setMarkerSize(16);
        missed->setColor(Qt::black);
        missed->setBorderColor(Qt::black);
        for (const PointMiss& miss : misses)
            if (miss.realised)
                missed->append(miss.rpm, *miss.realised);
        Attach(chart, missed, rpm, advance, true);
    }
    // Grid lines every 10 degrees; the dwell axis shares them with a whole
    // number of milliseconds per line.
    const double bottom = std::floor(low / 10) * 10, top = std::ceil(high / 10) * 10 + 10;
    const int lines = static_cast<int>((top - bottom) / 10);
    advance->setRange(bottom, top);
    advance->setTickCount(lines + 1);
    advance->setLabelFormat(QStringLiteral("%i"));
    dwell->setRange(0, std::ceil(dwellHigh / lines) * lines);
    dwell->setTickCount(lines + 1);
    dwell->setLabelFormat(QStringLiteral("%i"));
    return chart;
}

QImage RenderSweepChart(const SweepResult& sweep, const RoleTargets& targets, const QString& title,
                        const std::vector<PointMiss>& misses, QSize size)
{
    QGraphicsScene scene;
    QChart* chart = BuildSweepChart(sweep, targets, title, misses);
    scene.addItem(chart);  // the scene owns it now
    chart->setGeometry(0, 0, size.width(), size.height());
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    return image;
}

}  // namespace bench
