#pragma once
// The sweep drawn with Qt Charts: for each curve the realised advance over
// the whole sweep (its mean as a line, the spread of its passages as a band
// around it, passages whose spark fell at the element's exit marked), the
// chosen curve as the wizard's graph draws it (a line through the nine
// points, "нет" as a gap), and the coil's dwell on its own axis. The curves
// differ in colour and in the shape of their markers. A second project, when
// given, is overlaid in the same colours, dashed. Each transient case has a
// chart of its own. Used by the window and, rendered into an image, by the
// report and the check sheet.
#include <QChartView>
#include <QImage>
#include <QString>
#include <vector>

#include "bench/core/bench_run.h"
#include "bench/core/transient_figures.h"

class QChart;

namespace bench {

// A new chart; the caller owns it. Points where the engine missed the curve's
// choice are marked with a star where the realised advance lies.
QChart* BuildSweepChart(const BenchRun& run, const QString& title, const BenchRun* compare = nullptr);

// The chart rendered offscreen, for the PNG file and the check sheet: laid
// out at `size`, drawn at `scale` times as many pixels (sharp in print).
QImage RenderSweepChart(const BenchRun& run, const QString& title, const BenchRun* compare = nullptr,
                        QSize size = {1200, 800}, double scale = 1);

// One transient case on one curve: each spark's realised advance against the
// shaft's speed at its moment, slowing (●) and otherwise (■) in colours of
// their own, over the curve's steady realised advance and its chosen curve;
// sparks at the element's exit ringed (◇) where the steady curve times its
// spark; the mean advance of each speed band as a line, starred where the
// band lies beyond the tolerance. The title names the curve, the case and
// the worst band. The caller owns the chart.
QChart* BuildTransientChart(const BenchRun& run, const TransientFigures& figures);

// One such chart per transient case of a curve, in the order of the cases.
std::vector<QChart*> BuildTransientCharts(const BenchRun& run, CurveRole role);

// The plot that the report writes and the window exports: the sweep's chart
// at its own size, and under it every transient case of the default curve,
// two to a row.
QImage RenderBenchPlot(const BenchRun& run, const QString& title, const BenchRun* compare = nullptr);

// Charts side by side at `size` each, in one image; it takes them over.
QImage RenderSideBySide(const std::vector<QChart*>& charts, QSize size);

// A chart view that reports the speed and advance under the mouse.
class SweepChartView : public QChartView {
    Q_OBJECT
public:
    using QChartView::QChartView;

signals:
    // rpm and advance in degrees at the cursor; left is false when it left the plot area.
    void Hovered(double rpm, double degrees, bool inside);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

}  // namespace bench
