// The firmware's prediction of a slowing passage, on generated firmware of
// both controllers and shutters, against the version that fired by the
// measured count on the same engine passages (see version_pairs.h): at a
// steady speed every spark stays at its tick; through ramps no spark comes
// earlier, also on a curve whose table falls with the index; the slow-downs
// lose most of their over-advance, a throttle snap keeps what it had.
#include <gtest/gtest.h>

#include "project/curves/angle_tables.h"
#include "tests/bench/version_pairs.h"
#include "tests/support/temp_dir.h"

namespace benchtest {
namespace {

// A PIC16F84 with the metal petal and a PIC16F628 with the cut-out, and the
// falling curve.
constexpr int kRotations[] = {0, 3};
constexpr int kFalling = project::kPresetCount;

std::vector<VersionPair> Pairs(const std::filesystem::path& folder, std::initializer_list<int> ks)
{
    std::vector<VersionPair> pairs;
    for (const int k : ks)
        pairs.push_back(MakeVersionPair(folder / std::to_string(k), k));
    return pairs;
}

TEST(Prediction, EverySteadySparkStaysAtItsTick)
{
    const TempDir dir;
    // Seven passages at each speed: the entries' walk still meets every part
    // of the tick.
    bench::SweepSettings steady;
    steady.fromRpm = 500, steady.toRpm = 12000, steady.stepRpm = 5;
    steady.recordPassages = 4;
    steady.transients.standardCases = false;
    for (const VersionPair& pair : Pairs(dir.path(), {kRotations[1]})) {
        const bench::SweepResult a = RunVersion(pair, 0, steady), b = RunVersion(pair, 1, steady);
        ASSERT_EQ(a.curves.size(), b.curves.size());
        long passages = 0;
        for (std::size_t c = 0; c < a.curves.size(); ++c) {
            ASSERT_EQ(a.curves[c].rows.size(), b.curves[c].rows.size());
            for (std::size_t r = 0; r < a.curves[c].rows.size(); ++r)
                for (std::size_t i = 0; i < a.curves[c].rows[r].passages.size(); ++i) {
                    const bench::PassageRecord& x = a.curves[c].rows[r].passages[i];
                    const bench::PassageRecord& y = b.curves[c].rows[r].passages[i];
                    ASSERT_EQ(x.entryTick, y.entryTick) << a.curves[c].rows[r].rpm;
                    ASSERT_EQ(x.sparkTicks, y.sparkTicks) << a.curves[c].rows[r].rpm;
                    ++passages;
                }
        }
        EXPECT_EQ(passages, 3 * 2301 * 7);
    }
}

struct RampCase {
    const char* name;
    bench::EngineLayout engine;
    bench::SpeedRamp ramp;
    double mostAfter;    // the largest band mean the predicting version may show
    double leastBefore;  // and the measured count's largest at least
};

// clang-format off
const RampCase kRamps[] = {
    {"car, engine braking",        {4, 4}, {7000, 1000, -5000},  3.5, 5},
    {"twin, clutch",               {4, 2}, {6000, 1000, -20000}, 2.5, 20},
    {"four-stroke single, clutch", {4, 1}, {6000, 1000, -20000}, 6,   25},
};
// clang-format on

TEST(Prediction, SlowingDownFiresLaterNeverEarlierAndLosesItsOverAdvance)
{
    const TempDir dir;
    const std::vector<VersionPair> pairs = Pairs(dir.path(), {kRotations[0], kRotations[1], kFalling});
    for (const RampCase& c : kRamps) {
        SCOPED_TRACE(c.name);
        bench::SweepSettings settings;
        settings.engine = c.engine;
        settings.stepRpm = 200;
        settings.transients.standardCases = false;
        settings.transients.userRamps = {c.ramp};
        settings.transients.runs = 4;
        Pairing pairing;
        std::array<CurveBands, 2> bands;
        for (const VersionPair& pair : pairs) {
            const bench::SweepResult a = RunVersion(pair, 0, settings), b = RunVersion(pair, 1, settings);
            pairing.Add(a, b);
            if (&pair == &pairs.back())
                continue;  // the falling curve has no steady curve worth averaging
            for (const bench::TransientFigures& f : bench::TransientFiguresOf(a))
                bands[0].Add(f);
            for (const bench::TransientFigures& f : bench::TransientFiguresOf(b))
                bands[1].Add(f);
        }
        EXPECT_EQ(pairing.countedAlike, pairing.passages);
        EXPECT_EQ(pairing.earlier, 0);
        EXPECT_GT(pairing.later, pairing.timedByBoth / 50);
        const auto before = bands[0].Range(1000, 6000), after = bands[1].Range(1000, 6000);
        ASSERT_TRUE(before && after);
        EXPECT_GT(before->second, c.leastBefore);
        EXPECT_LE(after->second, c.mostAfter);
        // The first two passages of a slow-down keep what they had; few of them move to the exit.
        EXPECT_LE(bands[1].firstTwoWorst, bands[0].firstTwoWorst + 0.5);
        EXPECT_LE(bands[1].firstTwoAtExit * 10, bands[1].firstTwo * 6);
    }
}

TEST(Prediction, AThrottleSnapAndJitterKeepWhatTheyHad)
{
    const TempDir dir;
    const std::vector<VersionPair> pairs = Pairs(dir.path(), {kRotations[0], kRotations[1]});
    bench::SweepSettings settings;
    settings.transients.userRamps = {{1000, 6000, 20000}};
    settings.transients.runs = 4;
    std::array<CurveBands, 2> snap, jitter;
    for (const VersionPair& pair : pairs) {
        for (std::size_t v = 0; v < 2; ++v) {
            const bench::SweepResult result = RunVersion(pair, v, settings);
            for (const bench::TransientFigures& f : bench::TransientFiguresOf(result)) {
                const bench::TransientCase& c = result.cases[f.caseIndex];
                if (c.AtChosenPoints())
                    jitter[v].Add(f);
                else if (c.ramp == settings.transients.userRamps.front())
                    snap[v].Add(f);
            }
        }
    }
    for (const auto& [rpm, sum] : snap[0].bands)
        EXPECT_NEAR(snap[1].Mean(rpm), snap[0].Mean(rpm), 0.3) << rpm;
    EXPECT_LE(jitter[1].percentile99, jitter[0].percentile99 + 0.1);
    EXPECT_LE(jitter[1].deviation / jitter[1].deviations, jitter[0].deviation / jitter[0].deviations + 1);
}

}  // namespace
}  // namespace benchtest
