// The realised advance on the curve page's graph: a blue line where the
// engine got a spark, broken where it got none and kept inside the plot, a
// red ring at each missed speed point only, and the text under the graph.
#include <QImage>
#include <gtest/gtest.h>

#include "bench/core/image_assembly.h"
#include "project/curves/angle_tables.h"
#include "wizard/pages/realised_line.h"

using namespace project;

namespace {

const platform::DialogUnits kUnits{6, 13};

CurveGraph Graph()
{
    return CurveGraph(20, 40, 600, 300, kUnits);
}

bool IsLine(QRgb pixel)
{
    return qBlue(pixel) > 150 && qRed(pixel) < 100 && qGreen(pixel) < 150;
}
bool IsMiss(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

// Whether any pixel within `reach` of a point passes the test.
bool Near(const QImage& image, QPointF at, bool (*test)(QRgb), int reach = 2)
{
    for (int dx = -reach; dx <= reach; ++dx)
        for (int dy = -reach; dy <= reach; ++dy)
            if (image.valid(int(at.x()) + dx, int(at.y()) + dy) &&
                test(image.pixel(int(at.x()) + dx, int(at.y()) + dy)))
                return true;
    return false;
}

// A straight rise of 1° per 1000 rpm from 10° at 1000 rpm, no spark from
// 8100 to 8900 rpm, far above the plot at 1000 rpm itself; 5000 rpm missed.
double Rise(int rpm)
{
    return 9.0 + rpm / 1000.0;
}

bench::RealisedAdvance Advance()
{
    bench::RealisedAdvance advance;
    for (int rpm = 1000; rpm <= 10000; rpm += 100) {
        std::optional<double> angle = Rise(rpm);
        if (rpm == 1000)
            angle = 70.0;
        if (rpm > 8000 && rpm < 9000)
            angle.reset();
        advance.line.push_back({rpm, angle});
    }
    for (int p = 0; p < kSpeedPointCount; ++p) {
        const int rpm = g_SpeedPoints[p].rpm;
        advance.points[p] = {rpm, Rise(rpm), Rise(rpm), rpm == 5000};
    }
    return advance;
}

QImage Drawn()
{
    QImage image(660, 380, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawRealisedLine(painter, Graph(), Advance());
    return image;
}

TEST(RealisedLine, SpeedsStandOnThePointColumnsAndInProportionBetween)
{
    const CurveGraph graph = Graph();
    for (int p = 0; p < kSpeedPointCount; ++p)
        EXPECT_EQ(RealisedSpeedColumn(graph, g_SpeedPoints[p].rpm), graph.Column(p + 1));
    EXPECT_EQ(RealisedSpeedColumn(graph, 9000), (graph.Column(8) + graph.Column(9)) / 2.0);
    EXPECT_EQ(RealisedSpeedColumn(graph, 2250), graph.Column(2) + (graph.Column(3) - graph.Column(2)) / 4.0);
}

TEST(RealisedLine, DrawsWhereTheEngineGotASparkWithinThePlot)
{
    const QImage image = Drawn();
    const CurveGraph graph = Graph();
    for (int rpm : {2000, 2500, 4700, 7300, 9500}) {
        SCOPED_TRACE(rpm);
        EXPECT_TRUE(Near(image, {RealisedSpeedColumn(graph, rpm), double(graph.Row(Rise(rpm)))}, IsLine));
    }
    // The gap without sparks: nothing in the column at its middle.
    const int gap = int(RealisedSpeedColumn(graph, 8500));
    for (int y = 0; y < image.height(); ++y)
        EXPECT_FALSE(IsLine(image.pixel(gap, y))) << y;
    // The value above the top is cut at the plot's edge.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < graph.Top(); ++y)
            ASSERT_FALSE(IsLine(image.pixel(x, y))) << x << ", " << y;
}

TEST(RealisedLine, RingsTheMissedPointsOnly)
{
    const QImage image = Drawn();
    const CurveGraph graph = Graph();
    for (const bench::RealisedPoint& point : Advance().points) {
        SCOPED_TRACE(point.rpm);
        const QPointF centre(RealisedSpeedColumn(graph, point.rpm), graph.Row(*point.realised));
        for (const QPointF& side : {QPointF(kRealisedMissRadius, 0), QPointF(-kRealisedMissRadius, 0),
                                    QPointF(0, kRealisedMissRadius), QPointF(0, -kRealisedMissRadius)})
            EXPECT_EQ(Near(image, centre + side, IsMiss, 1), point.missed);
    }
}

TEST(RealisedLine, CaptionSaysTheLargestDifferenceOrWhyThereIsNone)
{
    EXPECT_EQ(RealisedCaption(platform::Unexpected(bench::kNoAssemblerReason)),
              QString("Расчёт двигателя не показан: не найден ассемблер gpasm (установите пакет gputils)."));
    bench::RealisedAdvance advance = Advance();
    advance.largestRpm = 8000;
    advance.largestDifference = -1.4;
    EXPECT_EQ(RealisedCaption(advance),
              QString("Расчёт двигателя: наибольшее расхождение −1,4° при 8000 об/мин; вне допуска ±2°: 5000 об/мин"));
}

}  // namespace
