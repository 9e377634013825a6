#pragma once
// The sweep drawn with Qt Charts: for each curve the realised advance over
// the whole sweep (line) and its nine targets (points), and the coil's dwell
// on its own axis (dashed). Used by the window and, rendered into an image,
// by the report.
#include <QImage>
#include <QString>

#include "bench/core/judge.h"
#include "bench/core/report.h"

class QChart;

namespace bench {

// A new chart; the caller owns it. Points where the engine missed the curve's
// choice are marked where the realised advance lies.
QChart* BuildSweepChart(const SweepResult& sweep, const RoleTargets& targets, const QString& title,
                        const std::vector<PointMiss>& misses = {});

// The chart rendered offscreen, for the PNG file.
QImage RenderSweepChart(const SweepResult& sweep, const RoleTargets& targets, const QString& title,
                        const std::vector<PointMiss>& misses = {}, QSize size = {1200, 800});

}  // namespace bench
