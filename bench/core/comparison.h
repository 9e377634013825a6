#pragma once
// Two projects side by side: at each chosen point of each curve, both labels,
// both realised advances and their difference.
#include <optional>
#include <string>
#include <vector>

#include "bench/core/bench_run.h"

namespace bench {

struct PointComparison {
    CurveRole role = CurveRole::Default;
    int rpm = 0;
    std::string label, otherLabel;
    std::optional<double> realised, otherRealised;  // mean realised advance, degrees

    // The other project's advance less this one's, where both sparked.
    std::optional<double> Difference() const;
};

// The mean realised advance of a curve at a speed of the sweep, if it sparked there.
std::optional<double> RealisedAt(const SweepResult& sweep, CurveRole role, int rpm);

// The nine points of each curve, curve by curve.
std::vector<PointComparison> ComparePoints(const BenchRun& run, const BenchRun& other);

// The comparison as a table per curve, headed by the two projects' names.
std::string ComparisonText(const BenchRun& run, const BenchRun& other, const std::string& name,
                           const std::string& otherName);

}  // namespace bench
