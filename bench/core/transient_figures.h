#pragma once
// What the transient cases did to each curve, against the curve's own steady
// realised advance at the same speed: the over-advance of every spark (how
// much earlier it came than the firmware fires at that speed when the speed
// holds), gathered in bands of speed, and the sparks one by one for the plot.
#include <cstddef>
#include <optional>
#include <vector>

#include "bench/core/sweep.h"

namespace bench {

// The width of a ramp's speed bands, centred on multiples of it.
inline constexpr int kTransientBandRpm = 500;

// One spark of a transient run, at the shaft's speed of its moment.
struct TransientSpark {
    double rpm = 0;
    double advance = 0;
    double overAdvance = 0;  // against the steady mean at that speed
    // The shaft was losing speed: in a ramp that slows, or under jitter a
    // passage slower than the one before.
    bool slowing = false;
    bool atExit = false;                // it fell at the element's exit
    bool exitWhereSteadyTimes = false;  // and the steady curve times its spark at that speed
};

struct TransientBand {
    int rpm = 0;  // the band's centre; at the chosen points, the point
    int sparks = 0;
    double meanOverAdvance = 0;
    // The largest over-advance against the top of the steady range at that
    // speed (where the firmware itself hands over from a timed spark to one
    // at the exit, its steady mean lies between the two).
    double worstOverAdvance = 0;
    // Sparks at the element's exit where the steady curve times its spark.
    int exitSparks = 0;
    double deviation = 0;     // of the advance (for jitter)
    double percentile99 = 0;  // of the over-advance

    // Whether the band's mean over-advance is beyond the tolerance.
    bool Beyond(double tolerance) const { return meanOverAdvance > tolerance; }
};

struct TransientFigures {
    CurveRole role = CurveRole::Default;
    std::size_t caseIndex = 0;
    std::vector<TransientBand> bands;  // by speed
    std::vector<TransientSpark> sparks;
    // The first two passages of each run once its ramp has begun: the
    // largest over-advance among them and how many fell at the exit.
    std::optional<double> firstTwoWorst;
    int firstTwo = 0, firstTwoAtExit = 0;

    // The band whose mean over-advance is largest, if any.
    const TransientBand* WorstBand() const;
};

// The figures of every case on every curve, in the order of sweep.transients.
std::vector<TransientFigures> TransientFiguresOf(const SweepResult& sweep);

}  // namespace bench
