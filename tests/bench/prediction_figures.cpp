// Measures what the firmware's prediction of a slowing passage does, on the
// generated firmware of every preset in every curve role, on both controllers
// and shutters: the version that fired by the measured count against the one
// that predicts, on the same engine passages (see version_pairs.h), in the
// bench's simulator with the data sheets' timer and with gpsim's (with which
// it gives gpsim's edges, see the cross-check test). Prints, per case and
// 500 rpm band, the mean over-advance against the curve's own steady advance
// at the same speed (averaged over the 24 curves), the worst single spark,
// the first two passages of each ramp, jitter's spread, the sparks that came
// earlier than by the measured count (also for a curve whose table falls
// with the index), and whether any steady spark moved; then the realised
// advance at the chosen points. Not a test; run it from a release build:
// build/rel/tests/bench/prediction_figures [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/core/transient_figures.h"
#include "project/curves/angle_tables.h"
#include "tests/bench/version_pairs.h"
#include "tests/support/temp_dir.h"

using namespace project;
using benchtest::VersionPair;

namespace {

constexpr picsim::TimerTiming kTimings[] = {picsim::kDataSheetTiming, picsim::kGpsimTiming};
constexpr const char* kTimingNames[] = {"the data sheets", "gpsim"};
constexpr const char* kVersionNames[] = {"measured count:", "predicted count:"};

struct Case {
    const char* name;
    bench::EngineLayout engine;
    bench::SpeedRamp ramp;
};

// clang-format off
const Case kCases[] = {
    {"car, engine braking",                {4, 4}, {7000, 1000, -5000}},
    {"twin, clutch at full throttle",      {4, 2}, {6000, 1000, -20000}},
    {"four-stroke single, clutch",         {4, 1}, {6000, 1000, -20000}},
    {"car, clutch",                        {4, 4}, {6000, 1000, -20000}},
    {"twin, engine braking",               {4, 2}, {7000, 1000, -5000}},
    {"four-stroke single, engine braking", {4, 1}, {7000, 1000, -5000}},
    {"car, throttle snap",                 {4, 4}, {1000, 6000, 20000}},
    {"twin, throttle snap",                {4, 2}, {1000, 6000, 20000}},
};
// clang-format on

bench::SweepSettings Settings(const bench::EngineLayout& engine, const std::vector<bench::SpeedRamp>& ramps,
                              double jitterPercent, picsim::TimerTiming timing, int runs)
{
    bench::SweepSettings settings;
    settings.engine = engine;
    settings.timerTiming = timing;
    settings.transients.standardCases = jitterPercent > 0;
    settings.transients.jitterPercent = jitterPercent;
    settings.transients.userRamps = ramps;
    settings.transients.runs = runs;
    return settings;
}

using Summary = benchtest::CurveBands;

// The range of the bands' means between two speeds, e.g. "+1.4…+9.2".
std::string RangeText(const Summary& s, int from, int to)
{
    const auto range = s.Range(from, to);
    if (!range)
        return "—";
    char text[40];
    std::snprintf(text, sizeof text, "%+.1f…%+.1f", range->first, range->second);
    return text;
}

void PrintCase(const Case& c, const std::array<Summary, 2>& summaries)
{
    std::printf("%s, passage every %.0f°, %+.0f rpm/s, %.0f→%.0f rpm:\n  band, rpm:       ", c.name,
                c.engine.PassageDegrees(), c.ramp.rateRpmPerS, c.ramp.fromRpm, c.ramp.toRpm);
    for (const auto& [rpm, sum] : summaries[0].bands)
        std::printf("%6d", rpm);
    for (std::size_t v = 0; v < 2; ++v) {
        std::printf("\n  %-17s", kVersionNames[v]);
        for (const auto& [rpm, sum] : summaries[0].bands)
            std::printf("%+6.1f", summaries[v].Mean(rpm));
    }
    std::printf("\n");
    for (std::size_t v = 0; v < 2; ++v) {
        const Summary& s = summaries[v];
        std::printf(
            "  %-17s 1000–2000 %s, 3000–5000 %s; worst spark %+.1f; first two of a ramp %+.1f, %d of %d at "
            "the exit; %d of %d sparks at the exit where the steady curve times them\n",
            kVersionNames[v], RangeText(s, 1000, 2000).c_str(), RangeText(s, 3000, 5000).c_str(), s.worst,
            s.firstTwoWorst, s.firstTwoAtExit, s.firstTwo, s.exitSparks, s.sparks);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 128;
    const TempDir root;
    std::vector<VersionPair> pairs;
    for (int k = 0; k <= kPresetCount; ++k)
        pairs.push_back(benchtest::MakeVersionPair(root.path() / std::to_string(k), k));
    const VersionPair& falling = pairs.back();
    std::printf("%d runs per case and curve; %d preset projects and one with a curve that falls with the speed\n\n",
                runs, kPresetCount);

    {
        long passages = 0, moved = 0;
        bench::SweepSettings steady;
        steady.fromRpm = 500, steady.toRpm = 12000, steady.stepRpm = 5;
        steady.transients.standardCases = false;
        for (const VersionPair& pair : pairs) {
            const bench::SweepResult a = benchtest::RunVersion(pair, 0, steady);
            const bench::SweepResult b = benchtest::RunVersion(pair, 1, steady);
            for (std::size_t c = 0; c < a.curves.size(); ++c)
                for (std::size_t r = 0; r < a.curves[c].rows.size(); ++r)
                    for (std::size_t i = 0; i < a.curves[c].rows[r].passages.size(); ++i) {
                        const bench::PassageRecord& x = a.curves[c].rows[r].passages[i];
                        const bench::PassageRecord& y = b.curves[c].rows[r].passages[i];
                        ++passages;
                        moved += x.sparkTicks != y.sparkTicks || x.entryTick != y.entryTick;
                    }
        }
        std::printf("Steady, every 5 rpm from 500 to 12000: %ld of %ld sparks at another tick\n\n", moved, passages);
    }

    for (std::size_t t = 0; t < 2; ++t) {
        std::printf("=== The timer as %s time it ===\n", kTimingNames[t]);
        benchtest::Pairing presets, fallingCurve;
        for (const Case& c : kCases) {
            const bench::SweepSettings settings = Settings(c.engine, {c.ramp}, 0, kTimings[t], runs);
            std::array<Summary, 2> summaries;
            for (const VersionPair& pair : pairs) {
                const std::array<bench::SweepResult, 2> results = {benchtest::RunVersion(pair, 0, settings),
                                                                   benchtest::RunVersion(pair, 1, settings)};
                (&pair == &falling ? fallingCurve : presets).Add(results[0], results[1]);
                if (&pair == &falling)
                    continue;
                for (std::size_t v = 0; v < 2; ++v)
                    for (const bench::TransientFigures& f : bench::TransientFiguresOf(results[v]))
                        summaries[v].Add(f);
            }
            PrintCase(c, summaries);
        }
        for (const double jitter : {1.0, 2.0}) {
            const bench::SweepSettings settings = Settings({}, {}, jitter, kTimings[t], std::max(1, runs / 8));
            std::array<Summary, 2> summaries;
            for (const VersionPair& pair : pairs) {
                if (&pair == &falling)
                    continue;
                for (std::size_t v = 0; v < 2; ++v) {
                    const bench::SweepResult result = benchtest::RunVersion(pair, v, settings);
                    for (const bench::TransientFigures& f : bench::TransientFiguresOf(result))
                        if (result.cases[f.caseIndex].AtChosenPoints())
                            summaries[v].Add(f);
                }
            }
            for (std::size_t v = 0; v < 2; ++v)
                std::printf(
                    "Jitter %.0f %% at the chosen points, %-17s deviation of the advance %.2f° on average, "
                    "99th percentile of over-advance %+.2f° at the worst point\n",
                    jitter, kVersionNames[v], summaries[v].deviation / std::max(1, summaries[v].deviations),
                    summaries[v].percentile99);
        }
        for (const auto& [name, p] : {std::pair{"presets", &presets}, std::pair{"falling curve", &fallingCurve}})
            std::printf(
                "%s: of %ld passages %ld counted alike by both versions; of those timed by both (%ld), %ld "
                "fire earlier with the prediction and %ld later; %ld moved to the exit\n",
                name, p->passages, p->countedAlike, p->timedByBoth, p->earlier, p->later, p->movedToExit);
        std::printf("\n");
    }

    std::printf("Realised advance at the chosen points (steady, the data sheets' timer), by preset:\n");
    bench::SweepSettings steady;
    steady.transients.standardCases = false;
    for (int k = 0; k < kPresetCount; ++k) {
        const bench::BenchProject& project = pairs[static_cast<std::size_t>(k)].versions[1];
        const bench::SweepResult result = bench::RunSweep(project.image, project.facts, steady);
        std::printf("  %-26s", g_strPresetNames[k]);
        for (const SpeedPoint& point : g_SpeedPoints)
            for (const bench::SpeedRow& row : result.curves[0].rows)  // the default curve holds preset k
                if (row.rpm == point.rpm)
                    std::printf(row.advanceMean ? " %6.1f" : "      -", row.advanceMean.value_or(0));
        std::printf("\n");
    }
    return 0;
}
