#pragma once
// The realised advance on the curve page's graph: a second line, in blue
// beside the page's orange curve, through the mean advance the engine gets
// at every measured speed, a red ring around each speed point missed by more
// than the bench's tolerance, and the line of text under the graph.
#include <QColor>
#include <QPainter>
#include <QString>

#include "bench/core/realised_advance.h"
#include "platform/expected.h"
#include "project/curves/curve_graph.h"

inline const QColor kRealisedLineColour(0, 90, 220);
inline const QColor kRealisedMissColour(220, 0, 0);
constexpr int kRealisedPenWidth = 2;
constexpr int kRealisedMissRadius = 6;

// The horizontal position of a speed on the graph: on a speed point's
// column, and in proportion between two neighbouring ones.
double RealisedSpeedColumn(const project::CurveGraph& graph, int rpm);

// Draws the line and the rings in the page's pixels, within the plot area;
// a speed without a spark breaks the line.
void DrawRealisedLine(QPainter& painter, const project::CurveGraph& graph, const bench::RealisedAdvance& advance);

// The text under the graph, for the figures or for why there are none.
QString RealisedCaption(const platform::Expected<bench::RealisedAdvance>& result);
