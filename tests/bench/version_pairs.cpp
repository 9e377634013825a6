#include "tests/bench/version_pairs.h"

#include <algorithm>

#include "project/curves/angle_tables.h"
#include "tests/bench/project_maker.h"

using namespace project;

namespace benchtest {
namespace {

constexpr FirmwareVersion kVersions[] = {FirmwareVersion::kMeasuredCount, FirmwareVersion::kPredictedCount};

// The cycle at which an image takes its first tick.
std::uint64_t FirstTick(const bench::BenchProject& project, picsim::TimerTiming timing)
{
    picsim::Pic14 pic(project.image, project.facts.chip, 0, timing);
    while (pic.InterruptCount() == 0 && pic.Cycles() < 10000)
        pic.Step();
    return pic.Cycles();
}

}  // namespace

VersionPair MakeVersionPair(const std::filesystem::path& folder, int k)
{
    VersionPair pair;
    for (std::size_t v = 0; v < 2; ++v) {
        const std::filesystem::path at = folder / std::to_string(v);
        if (k < kPresetCount) {
            MakePresetRotationProject(at, k, kVersions[v]);
        } else {
            const std::array<int, kSpeedPointCount> falling = {20, 49, 0, 0, 1, 1, 1, 0, 0};
            MakeProject(at, {0, 0, NONE, NONE}, {falling, falling, falling}, kVersions[v]);
        }
        pair.versions[v] = LoadMadeProject(at);
    }
    return pair;
}

bench::SweepResult RunVersion(const VersionPair& pair, std::size_t version, bench::SweepSettings settings)
{
    if (version == 1)
        settings.sensorDelayUs += static_cast<double>(FirstTick(pair.versions[1], settings.timerTiming)) -
                                  static_cast<double>(FirstTick(pair.versions[0], settings.timerTiming));
    const bench::BenchProject& p = pair.versions[version];
    return bench::RunSweep(p.image, p.facts, settings);
}

void Pairing::Add(const bench::SweepResult& measured, const bench::SweepResult& predicted)
{
    for (std::size_t t = 0; t < measured.transients.size(); ++t)
        for (std::size_t r = 0; r < measured.transients[t].runs.size(); ++r) {
            const auto& a = measured.transients[t].runs[r];
            const auto& b = predicted.transients[t].runs[r];
            for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
                ++passages;
                if (a[i].sparks.empty() || b[i].sparks.empty() || a[i].index != b[i].index ||
                    a[i].previousIndex != b[i].previousIndex ||
                    a[i].exitTick - a[i].entryTick != b[i].exitTick - b[i].entryTick)
                    continue;
                ++countedAlike;
                const bool aExit = a[i].sparkTicks.front() == a[i].exitTick;
                const bool bExit = b[i].sparkTicks.front() == b[i].exitTick;
                movedToExit += !aExit && bExit;
                if (aExit || bExit)
                    continue;
                ++timedByBoth;
                const long x = a[i].sparkTicks.front() - a[i].entryTick, y = b[i].sparkTicks.front() - b[i].entryTick;
                earlier += y < x;
                later += y > x;
            }
        }
}

void CurveBands::Add(const bench::TransientFigures& figures)
{
    for (const bench::TransientBand& b : figures.bands) {
        bands[b.rpm].first += b.meanOverAdvance;
        ++bands[b.rpm].second;
        worst = std::max(worst, b.worstOverAdvance);
        exitSparks += b.exitSparks;
        sparks += b.sparks;
        deviation += b.deviation;
        ++deviations;
        percentile99 = std::max(percentile99, b.percentile99);
    }
    if (figures.firstTwoWorst)
        firstTwoWorst = std::max(firstTwoWorst, *figures.firstTwoWorst);
    firstTwo += figures.firstTwo;
    firstTwoAtExit += figures.firstTwoAtExit;
}

double CurveBands::Mean(int rpm) const
{
    const auto b = bands.find(rpm);
    return b == bands.end() || b->second.second == 0 ? 0 : b->second.first / b->second.second;
}

std::optional<std::pair<double, double>> CurveBands::Range(int fromRpm, int toRpm) const
{
    std::optional<std::pair<double, double>> range;
    for (const auto& [rpm, sum] : bands) {
        if (rpm < fromRpm || rpm > toRpm || sum.second == 0)
            continue;
        const double mean = Mean(rpm);
        range = range ? std::pair{std::min(range->first, mean), std::max(range->second, mean)} : std::pair{mean, mean};
    }
    return range;
}

}  // namespace benchtest
