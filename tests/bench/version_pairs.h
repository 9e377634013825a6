#pragma once
// The firmware the wizard writes now beside the one it wrote before the
// prediction, for the same choices, run on the same engine passages.
//
// The two start their timers a few cycles apart (the predicting one clears
// more at start-up), which moves the whole tick grid: an edge could then fall
// on the other side of a tick's sampling and a passage be counted a tick
// longer or shorter. The predicting version's engine is therefore moved by
// that difference, as if it had been switched on that much earlier; the
// sensor's delay does exactly that. Then both see every edge at the same
// point of their ticks, and their passages can be compared one by one in the
// firmware's own frame: ticks from the entry it took.
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "bench/core/bench_project.h"
#include "bench/core/sweep.h"
#include "bench/core/transient_figures.h"

namespace benchtest {

// By project::FirmwareVersion: the measured count's, then the predicting one.
struct VersionPair {
    std::array<bench::BenchProject, 2> versions;
};

// Project `k` of the preset rotation in both versions, in two subfolders of
// `folder`; k == kPresetCount gives a project whose three curves fall with
// the speed (39.3 degrees at 2000 rpm, 0 at 3000: its table falls from
// index 55 to 83, where a predicted index finds an earlier moment).
VersionPair MakeVersionPair(const std::filesystem::path& folder, int k);

// The sweep of one version with `settings`, the predicting one moved onto
// the other's tick grid.
bench::SweepResult RunVersion(const VersionPair& pair, std::size_t version, bench::SweepSettings settings);

// Passage by passage over the transient runs of both versions' sweeps.
struct Pairing {
    long passages = 0;
    long countedAlike = 0;  // both counted the passage and the one before alike
    long timedByBoth = 0;   // of those, both timed the spark (not at the exit)
    long earlier = 0;       // of those, the predicting version fired at an earlier tick
    long later = 0;
    long movedToExit = 0;  // counted alike, timed by the measured count, at the exit when predicted

    void Add(const bench::SweepResult& measured, const bench::SweepResult& predicted);
};

// The transient figures of many curves together: each band's mean
// over-advance averaged over the curves that reached it, and the extremes.
struct CurveBands {
    std::map<int, std::pair<double, int>> bands;  // rpm -> sum of the curves' means, curves
    double worst = -1e9, firstTwoWorst = -1e9, deviation = 0, percentile99 = -1e9;
    int firstTwo = 0, firstTwoAtExit = 0, exitSparks = 0, sparks = 0, deviations = 0;

    void Add(const bench::TransientFigures& figures);
    double Mean(int rpm) const;
    // The lowest and highest band mean between two speeds; empty where none.
    std::optional<std::pair<double, double>> Range(int fromRpm, int toRpm) const;
};

}  // namespace benchtest
