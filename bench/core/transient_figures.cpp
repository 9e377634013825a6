#include "bench/core/transient_figures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "project/curves/angle_tables.h"

namespace bench {
namespace {

// The curve's steady realised advance at a speed, from the sweep's two rows
// around it: the mean between them, and whether both timed every spark; and
// the top of the range over two rows more on each side, so that a speed
// where the firmware hands over from a timed spark to one at the exit within
// a row's step still finds the timed one. Empty outside the sweep or where a
// row had no spark.
struct Steady {
    double mean = 0;
    double high = 0;
    bool timed = true;
};

std::optional<Steady> SteadyAt(const CurveRun& run, double rpm)
{
    const auto above = std::lower_bound(run.rows.begin(), run.rows.end(), rpm,
                                        [](const SpeedRow& row, double speed) { return row.rpm < speed; });
    if (above == run.rows.end() || (above == run.rows.begin() && above->rpm != rpm))
        return std::nullopt;
    const SpeedRow& high = *above;
    const SpeedRow& low = above->rpm == rpm ? *above : *std::prev(above);
    if (!low.advanceMean || !high.advanceMean)
        return std::nullopt;
    const double f = high.rpm == low.rpm ? 0 : (rpm - low.rpm) / (high.rpm - low.rpm);
    constexpr long kRowsAround = 2;
    const long at = above - run.rows.begin(), rows = static_cast<long>(run.rows.size());
    double top = *low.advanceHigh;
    for (long r = std::max(0L, at - 1 - kRowsAround); r <= std::min(rows - 1, at + kRowsAround); ++r)
        if (run.rows[r].advanceHigh)
            top = std::max(top, *run.rows[r].advanceHigh);
    return Steady{*low.advanceMean + f * (*high.advanceMean - *low.advanceMean), top,
                  low.firedAtExit == 0 && high.firedAtExit == 0};
}

// The chosen point nearest a speed.
int NearestPoint(double rpm)
{
    int nearest = project::g_SpeedPoints.front().rpm;
    for (const project::SpeedPoint& point : project::g_SpeedPoints)
        if (std::abs(point.rpm - rpm) < std::abs(nearest - rpm))
            nearest = point.rpm;
    return nearest;
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

double Deviation(const std::vector<double>& values)
{
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    double squares = 0;
    for (const double v : values)
        squares += (v - mean) * (v - mean);
    return std::sqrt(squares / static_cast<double>(values.size()));
}

struct BandSamples {
    std::vector<double> over, advances;
    double worst = -1e9;
    int exitSparks = 0;
};

TransientFigures FiguresOf(const TransientRun& transient, const TransientCase& c, const CurveRun& steady)
{
    TransientFigures figures;
    figures.role = transient.role;
    figures.caseIndex = transient.caseIndex;
    const double low = std::min(c.ramp.fromRpm, c.ramp.toRpm), high = std::max(c.ramp.fromRpm, c.ramp.toRpm);
    std::map<int, BandSamples> bands;
    for (const std::vector<PassageRecord>& run : transient.runs) {
        int sinceRampBegan = 0;
        double previousRpm = 0;
        for (const PassageRecord& p : run) {
            const bool slower = p.passage.rate < 0 || (p.passage.rate == 0 && p.passage.rpm < previousRpm);
            previousRpm = p.passage.rpm;
            const std::optional<double> rpm = SparkRpm(p), advance = AdvanceOf(p);
            // A ramp's sparks at its end speeds are steady ones.
            if (!rpm || (!c.AtChosenPoints() && (*rpm <= low || *rpm >= high)))
                continue;
            const std::optional<Steady> reference = SteadyAt(steady, *rpm);
            if (!reference)
                continue;
            const bool atExit = p.sparkTicks.front() == p.exitTick;
            const double over = *advance - reference->mean;
            figures.sparks.push_back({*rpm, *advance, over, slower, atExit, atExit && reference->timed});
            if (!c.AtChosenPoints() && sinceRampBegan++ < 2) {
                ++figures.firstTwo;
                figures.firstTwoAtExit += atExit;
                figures.firstTwoWorst = std::max(figures.firstTwoWorst.value_or(over), over);
            }
            const int band = c.AtChosenPoints()
                                 ? NearestPoint(*rpm)
                                 : static_cast<int>(std::lround(*rpm / kTransientBandRpm)) * kTransientBandRpm;
            BandSamples& samples = bands[band];
            samples.over.push_back(over);
            samples.advances.push_back(*advance);
            if (!atExit)
                samples.worst = std::max(samples.worst, *advance - reference->high);
            samples.exitSparks += atExit && reference->timed;
        }
    }
    for (const auto& [rpm, samples] : bands) {
        TransientBand band;
        band.rpm = rpm;
        band.sparks = static_cast<int>(samples.over.size());
        band.meanOverAdvance =
            std::accumulate(samples.over.begin(), samples.over.end(), 0.0) / static_cast<double>(band.sparks);
        band.worstOverAdvance = samples.worst > -1e9 ? samples.worst : band.meanOverAdvance;
        band.exitSparks = samples.exitSparks;
        band.deviation = Deviation(samples.advances);
        band.percentile99 = Percentile(samples.over, 0.99);
        figures.bands.push_back(band);
    }
    return figures;
}

}  // namespace

const TransientBand* TransientFigures::WorstBand() const
{
    const auto worst = std::max_element(bands.begin(), bands.end(), [](const TransientBand& a, const TransientBand& b) {
        return a.meanOverAdvance < b.meanOverAdvance;
    });
    return worst == bands.end() ? nullptr : &*worst;
}

std::vector<TransientFigures> TransientFiguresOf(const SweepResult& sweep)
{
    std::vector<TransientFigures> figures;
    for (const TransientRun& transient : sweep.transients) {
        const auto steady = std::find_if(sweep.curves.begin(), sweep.curves.end(),
                                         [&](const CurveRun& run) { return run.role == transient.role; });
        if (steady != sweep.curves.end())
            figures.push_back(FiguresOf(transient, sweep.cases[transient.caseIndex], *steady));
    }
    return figures;
}

}  // namespace bench
