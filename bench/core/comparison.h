#pragma once
// Two projects side by side: at each chosen point of each curve, both labels,
// both realised advances and their difference, and what keeps a project's
// figures from being those its summary's curves give with the firmware the
// wizard writes now. The terminal's text and the CSV carry the same.
#include <optional>
#include <string>
#include <vector>

#include "bench/core/bench_run.h"

namespace bench {

struct PointComparison {
    CurveRole role = CurveRole::Default;
    int rpm = 0;
    std::string label, otherLabel;
    std::optional<double> degrees, otherDegrees;    // the labels' angles, none where the curve says "нет"
    std::optional<double> realised, otherRealised;  // mean realised advance, degrees

    // The other project's advance less this one's, where both sparked.
    std::optional<double> Difference() const;
};

// The mean realised advance of a curve at a speed of the sweep, if it sparked there.
std::optional<double> RealisedAt(const SweepResult& sweep, CurveRole role, int rpm);

// The nine points of each curve, curve by curve.
std::vector<PointComparison> ComparePoints(const BenchRun& run, const BenchRun& other);

// What makes a project's figures differ from those of its curves with the
// firmware the wizard writes now: an earlier version of the wizard made it,
// or a table in its HEX is not the one its summary gives. A line each,
// starting with the project's name.
std::vector<std::string> ProjectWarnings(const BenchRun& run, const std::string& name);

// The comparison's lines above its figures: both names, which way the
// difference goes, and both projects' warnings.
std::vector<std::string> ComparisonHead(const BenchRun& run, const BenchRun& other, const std::string& name,
                                        const std::string& otherName);

// The comparison as its head and a table per curve, the columns named by the
// two projects' names.
std::string ComparisonText(const BenchRun& run, const BenchRun& other, const std::string& name,
                           const std::string& otherName);

// The comparison's figures as a block of the CSV: an empty line, a head line
// and a line per curve and chosen point. The Russian heads name both
// projects; the C form keeps plain keys and names them in its first columns.
std::string ComparisonCsv(const BenchRun& run, const BenchRun& other, const std::string& name,
                          const std::string& otherName, CsvForm form);

// The run's CSV: the sweep with the verdict's first line, and in the Russian
// form `facts` first.
std::string RunCsv(const BenchRun& run, CsvForm form, const CsvFacts& facts);
// The same beside a second project's run with the same settings: with the
// comparison's head and its figures.
std::string RunCsv(const BenchRun& run, CsvForm form, const CsvFacts& facts, const BenchRun& other,
                   const std::string& name, const std::string& otherName);

}  // namespace bench
