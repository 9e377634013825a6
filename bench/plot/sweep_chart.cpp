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

#include "bench/core/decimal_text.h"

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

// A transient chart's sparks, in colours that no curve has; translucent, so
// that where they crowd the cloud darkens.
constexpr QRgb kSlowingColour = 0xef6c00, kOtherColour = 0x6a1b9a;
constexpr int kSparkAlpha = 130;
constexpr qreal kSparkSize = 6;

// The bench's PNG: the sweep's chart, and the cases under it.
const QSize kSweepSize(1200, 800), kCaseSize(600, 440);
constexpr int kCasesPerRow = 2;

struct Axes {
    QValueAxis* rpm;
    QValueAxis* advance;
    QValueAxis* dwell;  // none on a transient chart
};

QValueAxis* RpmAxis(double from, double to)
{
    auto* axis = new QValueAxis;
    axis->setRange(from, to);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    // A narrow ramp gets a line every band.
    axis->setTickInterval(to - from <= 4 * kRpmTick ? kTransientBandRpm : kRpmTick);
    axis->setLabelFormat(QStringLiteral("%i"));
    axis->setTitleText(QStringLiteral("Частота вращения, об/мин"));
    return axis;
}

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

// The range the advance axis must show, widened by every value drawn
// between the speeds the chart shows.
struct Range {
    double fromRpm = 0, toRpm = kAxisEndRpm;
    double low = 0, high = 10;
    void Take(double rpm, double value)
    {
        if (rpm < fromRpm || rpm > toRpm)
            return;
        low = std::min(low, value);
        high = std::max(high, value);
    }
};

// A curve's steady realised advance: its mean as a line in the band of its
// passages' spread; in the legend if named.
void AddSteady(QChart* chart, const Axes& axes, const CurveRun& curve, const QString& name, qreal width, Range& range)
{
    const QColor colour(kLooks[static_cast<int>(curve.role)].colour);
    auto* mean = new QLineSeries;
    mean->setName(name);
    mean->setPen(QPen(colour, width));
    auto* low = new QLineSeries;
    auto* high = new QLineSeries;
    for (const SpeedRow& row : curve.rows) {
        if (!row.advanceMean)
            continue;
        mean->append(row.rpm, *row.advanceMean);
        low->append(row.rpm, *row.advanceLow);
        high->append(row.rpm, *row.advanceHigh);
        range.Take(row.rpm, *row.advanceLow);
        range.Take(row.rpm, *row.advanceHigh);
    }
    auto* band = new QAreaSeries(high, low);
    // The band does not own its edges; they go with it.
    low->setParent(band);
    high->setParent(band);
    QColor bandColour = colour;
    bandColour.setAlpha(kBandAlpha);
    band->setBrush(bandColour);
    band->setPen(Qt::NoPen);
    Attach(chart, band, axes.rpm, axes.advance, false);
    Attach(chart, mean, axes.rpm, axes.advance, !name.isEmpty());
}

// The realised advance of one curve: its steady line and spread, markers at
// the nine points, and the passages at the exit.
void AddRealised(QChart* chart, const Axes& axes, const CurveRun& curve, const CurveTargets& targets, Range& range)
{
    const CurveLook& look = kLooks[static_cast<int>(curve.role)];
    const QColor colour(look.colour);
    AddSteady(chart, axes, curve, QString::fromUtf8(look.legend), 2.5, range);
    auto* atPoints = Markers({}, look.marker, colour, colour.darker(), 10);
    auto* atExit = Markers({}, QScatterSeries::MarkerShapeRotatedRectangle, Qt::white, colour, 8);
    for (const SpeedRow& row : curve.rows) {
        if (!row.advanceMean)
            continue;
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
        range.Take(target.rpm, *target.degrees);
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
                range.Take(row.rpm, *row.advanceMean);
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

// A marker as an image of the size it is drawn at (a scaled one would be
// scaled again at every point): a circle or a square with its border.
QImage MarkerImage(bool circle, QColor fill, QColor border)
{
    constexpr int kPixels = static_cast<int>(kSparkSize);
    QImage image(kPixels, kPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    const QRectF shape(0.5, 0.5, kPixels - 1, kPixels - 1);
    if (circle)
        painter.drawEllipse(shape);
    else
        painter.drawRect(shape);
    return image;
}

// Grid lines every 10 degrees over the range drawn; returns their number.
int SetAdvanceRange(QValueAxis* advance, const Range& range)
{
    const double bottom = std::floor(range.low / 10) * 10, top = std::ceil(range.high / 10) * 10 + 10;
    const int lines = static_cast<int>((top - bottom) / 10);
    advance->setRange(bottom, top);
    advance->setTickCount(lines + 1);
    advance->setLabelFormat(QStringLiteral("%i"));
    return lines;
}

QString Degrees(double value)
{
    return QString::fromStdString(SignedText(value)) + QStringLiteral("°");
}

// The curve, the case, and its worst band against the tolerance.
QString TransientTitle(const BenchRun& run, const TransientFigures& figures)
{
    const double tolerance = run.settings.tolerances.transientDegrees;
    QString worst = QStringLiteral("искр нет");
    if (const TransientBand* band = figures.WorstBand())
        worst = QStringLiteral("худшая полоса: %1 при %2 об/мин, %3 допуска %4")
                    .arg(Degrees(band->meanOverAdvance))
                    .arg(band->rpm)
                    .arg(band->Beyond(tolerance) ? QStringLiteral("больше") : QStringLiteral("в пределах"))
                    .arg(QString::number(tolerance, 'f', 1) + QStringLiteral("°"));
    return QStringLiteral(
               "<b>%1</b>: %2<br>%3<br>линия — установившиеся, пунктир — выбранная кривая, "
               "чёрная — среднее полосы")
        .arg(QString::fromUtf8(CurveName(figures.role)),
             QString::fromStdString(run.sweep.cases[figures.caseIndex].name).toHtmlEscaped(), worst);
}

// The mean advance of each band's sparks, each spark in the band whose
// centre lies nearest.
std::vector<double> BandMeans(const TransientFigures& figures)
{
    std::vector<double> sums(figures.bands.size()), counts(figures.bands.size());
    for (const TransientSpark& spark : figures.sparks) {
        const auto nearest = std::min_element(figures.bands.begin(), figures.bands.end(),
                                              [&](const TransientBand& a, const TransientBand& b) {
                                                  return std::abs(a.rpm - spark.rpm) < std::abs(b.rpm - spark.rpm);
                                              });
        if (nearest == figures.bands.end())
            continue;
        const auto i = static_cast<std::size_t>(nearest - figures.bands.begin());
        sums[i] += spark.advance;
        ++counts[i];
    }
    for (std::size_t i = 0; i < sums.size(); ++i)
        sums[i] = counts[i] > 0 ? sums[i] / counts[i] : 0;
    return sums;
}

// Lays a chart out at `place`'s size in a scene of its own and paints it
// there; the chart goes with the scene.
void Paint(QPainter& painter, QChart* chart, const QRectF& place, double scale)
{
    QGraphicsScene scene;
    scene.addItem(chart);  // the scene owns it now
    chart->setGeometry(QRectF(QPointF(0, 0), place.size()));
    scene.render(&painter, QRectF(place.topLeft() * scale, place.size() * scale), QRectF(QPointF(0, 0), place.size()));
}

QImage WhiteImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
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
    Axes axes{RpmAxis(0, kAxisEndRpm), new QValueAxis, new QValueAxis};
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

    // The dwell axis shares the advance's grid lines, with a whole number of
    // milliseconds per line.
    const int lines = SetAdvanceRange(axes.advance, range);
    axes.dwell->setRange(0, std::ceil(dwellHigh / lines) * lines);
    axes.dwell->setTickCount(lines + 1);
    axes.dwell->setLabelFormat(QStringLiteral("%i"));
    return chart;
}

QImage RenderSweepChart(const BenchRun& run, const QString& title, const BenchRun* compare, QSize size, double scale)
{
    QImage image = WhiteImage(size * scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Paint(painter, BuildSweepChart(run, title, compare), QRectF(QPointF(0, 0), size), scale);
    return image;
}

QChart* BuildTransientChart(const BenchRun& run, const TransientFigures& figures)
{
    const TransientCase& c = run.sweep.cases[figures.caseIndex];
    auto* chart = new QChart;
    chart->setTitle(TransientTitle(run, figures));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 12, 4));
    // A ramp between its end speeds with a band's room on either side; the
    // jitter case over the sweep's speeds.
    Range range;
    if (!c.AtChosenPoints()) {
        const double low = std::min(c.ramp.fromRpm, c.ramp.toRpm), high = std::max(c.ramp.fromRpm, c.ramp.toRpm);
        range.fromRpm = std::max(0.0, (std::floor(low / kTransientBandRpm) - 1) * kTransientBandRpm);
        range.toRpm = (std::ceil(high / kTransientBandRpm) + 1) * kTransientBandRpm;
    }
    const Axes axes{RpmAxis(range.fromRpm, range.toRpm), new QValueAxis, nullptr};
    axes.advance->setTitleText(QStringLiteral("УОЗ, °"));
    chart->addAxis(axes.rpm, Qt::AlignBottom);
    chart->addAxis(axes.advance, Qt::AlignLeft);

    const auto steady = std::find_if(run.sweep.curves.begin(), run.sweep.curves.end(),
                                     [&](const CurveRun& curve) { return curve.role == figures.role; });
    if (steady != run.sweep.curves.end())
        AddSteady(chart, axes, *steady, {}, 2, range);
    AddTargets(chart, axes, figures.role, run.targets[static_cast<int>(figures.role)], range);

    // Thousands of sparks: markers painted on a line that is not drawn, where
    // a scatter series would make an item of each.
    auto spark = [](const char* name, bool circle, QRgb rgb) {
        QColor fill(rgb);
        fill.setAlpha(kSparkAlpha);
        auto* series = new QLineSeries;
        series->setName(QString::fromUtf8(name));
        QPen hidden{QColor(rgb)};
        hidden.setStyle(Qt::NoPen);
        series->setPen(hidden);
        series->setLightMarker(MarkerImage(circle, fill, QColor(rgb)));
        series->setMarkerSize(kSparkSize);
        return series;
    };
    QLineSeries* slowing = spark("замедление (●)", true, kSlowingColour);
    QLineSeries* other = spark(c.AtChosenPoints() ? "без замедления (■)" : "разгон (■)", false, kOtherColour);
    auto* atExit = Markers(QStringLiteral("при выходе элемента (◇)"), QScatterSeries::MarkerShapeRotatedRectangle,
                           Qt::transparent, Qt::black, 10);
    for (const TransientSpark& s : figures.sparks) {
        (s.slowing ? slowing : other)->append(s.rpm, s.advance);
        if (s.exitWhereSteadyTimes)
            atExit->append(s.rpm, s.advance);
        range.Take(s.rpm, s.advance);
    }
    auto* means = new QLineSeries;
    means->setName(QStringLiteral("среднее полосы"));
    means->setPen(QPen(Qt::black, 1.5));
    means->setPointsVisible(true);
    auto* beyond =
        Markers(QStringLiteral("больше допуска (★)"), QScatterSeries::MarkerShapeStar, Qt::black, Qt::black, 16);
    const std::vector<double> bandMeans = BandMeans(figures);
    for (std::size_t i = 0; i < figures.bands.size(); ++i) {
        means->append(figures.bands[i].rpm, bandMeans[i]);
        if (figures.bands[i].Beyond(run.settings.tolerances.transientDegrees))
            beyond->append(figures.bands[i].rpm, bandMeans[i]);
    }
    // The jitter case's points lie far apart: a line between them would mean nothing.
    if (c.AtChosenPoints())
        means->setPen(Qt::NoPen);
    for (QXYSeries* series : std::initializer_list<QXYSeries*>{other, slowing, atExit, means, beyond})
        Attach(chart, series, axes.rpm, axes.advance, series->count() > 0 && series != means);
    SetAdvanceRange(axes.advance, range);
    return chart;
}

std::vector<QChart*> BuildTransientCharts(const BenchRun& run, CurveRole role)
{
    std::vector<QChart*> charts;
    for (const TransientFigures& figures : TransientFiguresOf(run.sweep))
        if (figures.role == role)
            charts.push_back(BuildTransientChart(run, figures));
    return charts;
}

QImage RenderBenchPlot(const BenchRun& run, const QString& title, const BenchRun* compare)
{
    // A case without a spark (the chip could not run the image) has nothing to draw.
    std::vector<TransientFigures> cases = TransientFiguresOf(run.sweep);
    std::erase_if(cases, [](const TransientFigures& f) { return f.role != CurveRole::Default || f.sparks.empty(); });
    const auto rows = static_cast<int>((cases.size() + kCasesPerRow - 1) / kCasesPerRow);
    QImage image = WhiteImage(QSize(kSweepSize.width(), kSweepSize.height() + rows * kCaseSize.height()));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Paint(painter, BuildSweepChart(run, title, compare), QRectF(QPointF(0, 0), kSweepSize), 1);
    // One chart at a time: each goes with its scene once painted.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QPointF at(static_cast<double>(i % kCasesPerRow) * kCaseSize.width(),
                         kSweepSize.height() + static_cast<double>(i / kCasesPerRow) * kCaseSize.height());
        Paint(painter, BuildTransientChart(run, cases[i]), QRectF(at, kCaseSize), 1);
    }
    return image;
}

QImage RenderSideBySide(const std::vector<QChart*>& charts, QSize size)
{
    QImage image = WhiteImage(QSize(size.width() * static_cast<int>(charts.size()), size.height()));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < charts.size(); ++i)
        Paint(painter, charts[i], QRectF(QPointF(static_cast<double>(i) * size.width(), 0), size), 1);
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
