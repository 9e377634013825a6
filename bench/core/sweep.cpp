#include "bench/core/sweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>

#include <sched.h>

#include "platform/format.h"
#include "project/curves/angle_tables.h"

using namespace project;

namespace bench {
namespace {

// Passages at a ramp's first speed before it starts, and at its last after
// it ends: the firmware has measured the speed before the ramp, and the
// ramp's last passages are all recorded.
constexpr int kRampSettlePassages = 6, kRampHoldPassages = 4;
// Passages at a chosen point before those recorded under jitter.
constexpr int kJitterSettlePassages = 6;

// clang-format off
struct StandardRamp {
    const char* name;
    double fromRpm, toRpm, rateRpmPerS;
};
constexpr StandardRamp kStandardRamps[] = {
    {"сцепление",                 6000, 1000, -20000},
    {"торможение двигателем",     7000, 1000,  -5000},
    {"резкое открытие дросселя",  1000, 6000, +20000},
};
// clang-format on

// A rate with its sign and the thousands apart, e.g. "−20 000 об/мин/с".
std::string RateText(double rate)
{
    const long magnitude = std::lround(std::abs(rate));
    std::string digits = std::to_string(magnitude);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), " ");
    return std::string(rate < 0 ? "−" : "+") + digits + " об/мин/с";
}

SpeedRow Summarise(int rpm, int settle, std::vector<PassageRecord> passages)
{
    SpeedRow row;
    row.rpm = rpm;
    row.settle = settle;
    row.passages = std::move(passages);
    std::vector<double> advances, dwells;
    for (std::size_t i = 0; i < row.passages.size(); ++i) {
        const PassageRecord& p = row.passages[i];
        row.halted = row.halted || p.halted;
        row.lostTicks += p.lostTicks;
        row.watchdogResets += p.watchdogResets;
        if (static_cast<int>(i) < settle)
            continue;
        if (p.index >= 0) {
            row.indexLow = row.indexLow < 0 ? p.index : std::min(row.indexLow, p.index);
            row.indexHigh = std::max(row.indexHigh, p.index);
        }
        if (p.sparks.empty())
            ++row.withoutSpark;
        else
            row.extraSparks += static_cast<int>(p.sparks.size()) - 1;
        if (!p.sparkTicks.empty() && p.sparkTicks.front() == p.exitTick)
            ++row.firedAtExit;
        if (const auto advance = AdvanceOf(p)) {
            advances.push_back(*advance);
            dwells.push_back(p.dwellUs / 1000.0);
        }
    }
    if (!advances.empty()) {
        row.advanceMean = std::accumulate(advances.begin(), advances.end(), 0.0) / static_cast<double>(advances.size());
        row.advanceLow = *std::min_element(advances.begin(), advances.end());
        row.advanceHigh = *std::max_element(advances.begin(), advances.end());
        row.dwellMs = std::accumulate(dwells.begin(), dwells.end(), 0.0) / static_cast<double>(dwells.size());
    }
    return row;
}

// Whether a function showed at this speed: the coil no longer fires, or the
// unit halted.
bool Acted(const FunctionLine& line, const SpeedRow& row)
{
    return line.kind == FunctionKind::Protect ? row.halted : row.withoutSpark > 0;
}

// What one run gave: the rows of a steady run up to where it stopped, the
// passages of a transient one, the instructions it simulated, and why the
// chip could not run on, if it could not.
struct RunOutcome {
    std::vector<SpeedRow> rows;
    std::vector<PassageRecord> passages;
    std::uint64_t instructions = 0;
    std::string fault;
};

// One run from power-up: the inputs it is made with, and either the steady
// sweep's speeds or a transient case and its run number.
struct RunPlan {
    Controls controls;
    const TransientCase* transient = nullptr;
    std::size_t transientIndex = 0;  // where its passages go in SweepResult::transients
    int run = 0;
};

// The runs of a sweep, each from power-up, on several threads at once: no
// run depends on another, so each gives what it gives alone. The calling
// thread reports the progress and passes a stop request on.
class Runner {
public:
    Runner(const picsim::ProgramWords& image, const FirmwareFacts& facts, const SweepSettings& settings,
           std::vector<RunPlan> runs)
        : m_image(image), m_facts(facts), m_settings(settings), m_speeds(SweepSpeeds(settings)),
          m_runs(std::move(runs)), m_outcomes(m_runs.size())
    {
    }

    // The first `steadyRuns` runs, then the others, unless the first ones
    // found that the chip cannot run the image (then every run would).
    std::vector<RunOutcome> RunAll(int threads, SweepProgress* progress, std::size_t steadyRuns)
    {
        RunBatch(0, steadyRuns, threads, progress);
        const bool runnable = std::all_of(m_outcomes.begin(), m_outcomes.begin() + static_cast<long>(steadyRuns),
                                          [](const RunOutcome& o) { return o.fault.empty(); });
        if (runnable && !m_cancelled)
            RunBatch(steadyRuns, m_runs.size(), threads, progress);
        return std::move(m_outcomes);
    }

    bool Cancelled() const { return m_cancelled; }

private:
    void RunBatch(std::size_t begin, std::size_t end, int threads, SweepProgress* progress)
    {
        if (begin >= end)
            return;
        m_next = begin;
        m_end = end;
        m_finishedWorkers = 0;
        const int workers = std::clamp(threads, 1, static_cast<int>(end - begin));
        std::vector<std::jthread> pool;
        for (int i = 0; i < workers; ++i)
            pool.emplace_back([this] { Work(); });
        Watch(workers, progress);
    }

    // Takes the runs of the batch not yet taken, one at a time.
    void Work()
    {
        for (std::size_t run; (run = m_next++) < m_end;) {
            try {
                m_outcomes[run] = m_runs[run].transient ? RunTransient(m_runs[run]) : RunSteady(m_runs[run].controls);
            } catch (const std::exception& e) {
                // An image that is not this firmware can hold words the chip
                // does not run, or switch its outputs without end.
                m_outcomes[run].fault = e.what();
            }
        }
        const std::lock_guard lock(m_mutex);
        ++m_finishedWorkers;
        m_changed.notify_one();
    }

    void StepDone()
    {
        const std::lock_guard lock(m_mutex);
        ++m_done;
        m_changed.notify_one();
    }

    int TotalSteps() const
    {
        int total = 0;
        for (const RunPlan& plan : m_runs)
            total += plan.transient ? 1 : static_cast<int>(m_speeds.size());
        return total;
    }

    // Until every worker has finished: the progress in steps, as it grows,
    // and the stop request, asked after each step and now and then.
    void Watch(int workers, SweepProgress* progress)
    {
        const int total = TotalSteps();
        int reported = 0;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait_for(lock, std::chrono::milliseconds(50),
                               [&] { return m_finishedWorkers == workers || m_done != reported; });
            const bool finished = m_finishedWorkers == workers;
            const int done = m_done;
            lock.unlock();
            if (progress && done != reported)
                progress->Advanced(done, total);
            reported = done;
            if (progress && !m_cancelled && progress->Cancelled())
                m_cancelled = true;
            if (finished)
                return;
            lock.lock();
        }
    }

    // Through every speed of the sweep; stops early when the unit halts or
    // the sweep is cancelled.
    RunOutcome RunSteady(const Controls& controls)
    {
        SteadyRun run = RunSteadySpeeds(
            m_image, m_facts, m_settings, controls, [this] { return m_cancelled.load(); }, [this] { StepDone(); });
        RunOutcome outcome;
        outcome.rows = std::move(run.rows);
        outcome.instructions = run.instructions;
        return outcome;
    }

    // A ramp settles at its first speed, starts at a moment of a passage
    // that each run moves on by a fraction of a passage, and holds at its
    // last speed; each run also meets the firmware's tick at another point.
    // Under jitter the engine turns at each chosen point in turn, settling
    // before its passages are recorded, the draws seeded by the run and the
    // point.
    RunOutcome RunTransient(const RunPlan& plan)
    {
        RunOutcome outcome;
        if (m_cancelled)
            return outcome;
        const TransientCase& c = *plan.transient;
        const double phase = (plan.run + 0.5) / m_settings.transients.runs;
        const double start = kFirstEntryUs + phase * kPhaseWalkUs;
        FirmwareRig rig(m_image, m_facts, m_settings.timerTiming);
        rig.SetControls(plan.controls);
        if (c.AtChosenPoints()) {
            double time = start;
            for (const int rpm : ChosenPoints()) {
                const SpeedRamp steady{static_cast<double>(rpm), static_cast<double>(rpm), 0, 0};
                const auto seed = static_cast<std::uint32_t>(plan.run * 7919 + rpm);
                RampEngine engine(m_settings.engine, steady, time, m_settings.sensorDelayUs, c.jitter, seed);
                for (int i = 0; i < kJitterSettlePassages + m_settings.transients.jitterPassages; ++i) {
                    PassageRecord record = rig.Run(engine.Next());
                    time = record.passage.end;
                    if (i >= kJitterSettlePassages)
                        outcome.passages.push_back(std::move(record));
                }
            }
        } else {
            SpeedRamp ramp = c.ramp;
            const double period = m_settings.engine.PassageDegrees() / DegreesPerMicrosecond(ramp.fromRpm);
            ramp.start = start + (kRampSettlePassages + phase) * period;
            RampEngine engine(m_settings.engine, ramp, start, m_settings.sensorDelayUs);
            const double holdUntil =
                ramp.End() + kRampHoldPassages * m_settings.engine.PassageDegrees() / DegreesPerMicrosecond(ramp.toRpm);
            for (;;) {
                PassageRecord record = rig.Run(engine.Next());
                const double entry = record.passage.entry;
                if (record.passage.end > ramp.start)
                    outcome.passages.push_back(std::move(record));
                if (entry > holdUntil)
                    break;
            }
        }
        outcome.instructions = rig.Instructions();
        StepDone();
        return outcome;
    }

    // The curves' speed points within the sweep's range.
    std::vector<int> ChosenPoints() const
    {
        std::vector<int> points;
        for (const SpeedPoint& point : g_SpeedPoints)
            if (point.rpm >= m_settings.fromRpm && point.rpm <= m_settings.toRpm)
                points.push_back(point.rpm);
        return points;
    }

    const picsim::ProgramWords& m_image;
    const FirmwareFacts& m_facts;
    SweepSettings m_settings;
    std::vector<int> m_speeds;
    std::vector<RunPlan> m_runs;
    std::vector<RunOutcome> m_outcomes;
    std::atomic<std::size_t> m_next = 0;
    std::size_t m_end = 0;  // of the batch being run
    std::atomic<bool> m_cancelled = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_done = 0;  // steps of all runs; guarded by m_mutex
    int m_finishedWorkers = 0;
};

}  // namespace

std::vector<TransientCase> TransientCases(const TransientSettings& settings)
{
    std::vector<TransientCase> cases;
    if (settings.standardCases) {
        for (const StandardRamp& r : kStandardRamps)
            cases.push_back({std::string(r.name) + " " + RateText(r.rateRpmPerS), {r.fromRpm, r.toRpm, r.rateRpmPerS}});
        if (settings.jitterPercent > 0)
            cases.push_back({platform::Format("неравномерность %g %% в точках кривой", settings.jitterPercent),
                             {},
                             settings.jitterPercent / 100});
    }
    for (const SpeedRamp& ramp : settings.userRamps)
        cases.push_back({RampName(ramp), ramp});
    return cases;
}

std::string RampName(const SpeedRamp& ramp)
{
    return platform::Format("%s %.0f→%.0f об/мин, %s", ramp.toRpm < ramp.fromRpm ? "замедление" : "разгон",
                            ramp.fromRpm, ramp.toRpm, RateText(ramp.rateRpmPerS).c_str());
}

std::vector<int> SweepSpeeds(const SweepSettings& settings)
{
    std::vector<int> speeds;
    for (int rpm = settings.fromRpm; rpm <= settings.toRpm && settings.stepRpm > 0; rpm += settings.stepRpm)
        speeds.push_back(rpm);
    for (const SpeedPoint& point : g_SpeedPoints)
        speeds.push_back(point.rpm);
    for (int rpm = kSheetFromRpm; rpm <= kSheetToRpm; rpm += kSheetStepRpm)
        speeds.push_back(rpm);
    std::erase_if(speeds, [&](int rpm) { return rpm < settings.fromRpm || rpm > settings.toRpm; });
    std::sort(speeds.begin(), speeds.end());
    speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());
    return speeds;
}

std::optional<double> AdvanceOf(const PassageRecord& passage)
{
    if (passage.sparks.empty())
        return std::nullopt;
    return passage.passage.DegreesBetween(passage.sparks.front(), passage.passage.exit);
}

std::optional<double> SparkRpm(const PassageRecord& passage)
{
    if (passage.sparks.empty())
        return std::nullopt;
    return passage.passage.SpeedAt(passage.sparks.front());
}

SteadyRun RunSteadySpeeds(const picsim::ProgramWords& image, const FirmwareFacts& facts, const SweepSettings& settings,
                          const Controls& controls, const std::function<bool()>& stop,
                          const std::function<void()>& speedDone)
{
    SteadyRun run;
    FirmwareRig rig(image, facts, settings.timerTiming);
    rig.SetControls(controls);
    EngineModel engine(settings.engine, kFirstEntryUs, settings.sensorDelayUs, kPhaseWalkUs);
    const int passagesPerSpeed = settings.settlePassages + settings.recordPassages;
    for (const int rpm : SweepSpeeds(settings)) {
        if (stop && stop())
            break;
        std::vector<PassageRecord> passages;
        for (int i = 0; i < passagesPerSpeed; ++i)
            passages.push_back(rig.Run(engine.Next(rpm)));
        run.rows.push_back(Summarise(rpm, settings.settlePassages, std::move(passages)));
        if (speedDone)
            speedDone();
        if (run.rows.back().halted)
            break;
    }
    run.instructions = rig.Instructions();
    return run;
}

int EveryCore()
{
    // The cores this process may run on (taskset, a container's share), not
    // every core of the machine.
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return std::max(1, CPU_COUNT(&cores));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

SweepResult RunSweep(const picsim::ProgramWords& image, const FirmwareFacts& facts, const SweepSettings& settings,
                     SweepProgress* progress, int threads)
{
    SweepResult result;
    result.settings = settings;
    result.chip = facts.chip;
    result.cases = TransientCases(settings.transients);

    // The curves' steady runs, one for each function with its FUNC input
    // grounded, then the transient cases' runs, case by case and curve by curve.
    std::vector<RunPlan> runs;
    for (const CurveRole role : kCurveRoles)
        runs.push_back({ControlsFor(role)});
    std::vector<int> functionPins;
    for (int pin = 1; pin <= 2; ++pin) {
        if (facts.functions[pin - 1].kind == FunctionKind::None)
            continue;
        Controls controls;
        (pin == 1 ? controls.func1 : controls.func2) = true;
        runs.push_back({controls});
        functionPins.push_back(pin);
    }
    const std::size_t steadyRuns = runs.size();
    for (std::size_t c = 0; c < result.cases.size(); ++c) {
        for (const CurveRole role : kCurveRoles) {
            const std::size_t index = result.transients.size();
            result.transients.push_back({role, c, {}});
            for (int run = 0; run < settings.transients.runs; ++run)
                runs.push_back({ControlsFor(role), &result.cases[c], index, run});
        }
    }
    Runner runner(image, facts, settings, runs);
    std::vector<RunOutcome> outcomes = runner.RunAll(threads, progress, steadyRuns);

    for (const RunOutcome& outcome : outcomes) {
        result.instructions += outcome.instructions;
        if (result.fault.empty())
            result.fault = outcome.fault;
    }
    for (std::size_t i = 0; i < kCurveRoles.size(); ++i)
        result.curves.push_back({kCurveRoles[i], std::move(outcomes[i].rows)});
    for (std::size_t i = 0; i < functionPins.size(); ++i) {
        const FunctionLine& line = facts.functions[functionPins[i] - 1];
        FunctionRun run{functionPins[i], line, std::move(outcomes[kCurveRoles.size() + i].rows), std::nullopt};
        const auto acted =
            std::find_if(run.rows.begin(), run.rows.end(), [&](const SpeedRow& r) { return Acted(line, r); });
        if (acted != run.rows.end())
            run.actsAtRpm = acted->rpm;
        result.functions.push_back(std::move(run));
    }
    for (std::size_t i = steadyRuns; i < runs.size(); ++i)
        result.transients[runs[i].transientIndex].runs.push_back(std::move(outcomes[i].passages));
    result.cancelled = runner.Cancelled();
    return result;
}

}  // namespace bench
