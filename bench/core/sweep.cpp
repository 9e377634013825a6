#include "bench/core/sweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>

#include "project/curves/angle_tables.h"

using namespace project;

namespace bench {
namespace {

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

// What one run of the sweep gave: the rows up to where it stopped, the
// instructions it simulated, and why the chip could not run on, if it could not.
struct RunOutcome {
    std::vector<SpeedRow> rows;
    std::uint64_t instructions = 0;
    std::string fault;
};

// The runs of a sweep, each from power-up through every speed, on several
// threads at once: no run depends on another, so each gives what it gives
// alone. The calling thread reports the progress and passes a stop request on.
class Runner {
public:
    Runner(const picsim::ProgramWords& image, const FirmwareFacts& facts, const SweepSettings& settings,
           std::vector<Controls> runs)
        : m_image(image), m_facts(facts), m_settings(settings), m_speeds(SweepSpeeds(settings)),
          m_runs(std::move(runs)), m_outcomes(m_runs.size())
    {
    }

    std::vector<RunOutcome> RunAll(int threads, SweepProgress* progress)
    {
        const int workers = std::clamp(threads, 1, static_cast<int>(m_runs.size()));
        {
            std::vector<std::jthread> pool;
            for (int i = 0; i < workers; ++i)
                pool.emplace_back([this] { Work(); });
            Watch(workers, progress);
        }
        return std::move(m_outcomes);
    }

    bool Cancelled() const { return m_cancelled; }

private:
    // Takes the runs not yet taken, one at a time.
    void Work()
    {
        for (std::size_t run; (run = m_next++) < m_runs.size();)
            m_outcomes[run] = Run(m_runs[run]);
        const std::lock_guard lock(m_mutex);
        ++m_finishedWorkers;
        m_changed.notify_one();
    }

    // Until every worker has finished: the progress in speed steps, as it
    // grows, and the stop request, asked after each step and now and then.
    void Watch(int workers, SweepProgress* progress)
    {
        const int total = static_cast<int>(m_runs.size() * m_speeds.size());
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

    // One run from power-up through every speed; stops early when the unit
    // halts or the sweep is cancelled.
    RunOutcome Run(const Controls& controls)
    {
        RunOutcome outcome;
        try {
            FirmwareRig rig(m_image, m_facts, m_settings.timerTiming);
            rig.SetControls(controls);
            EngineModel engine(m_settings.cylinders, kFirstEntryUs, m_settings.sensorDelayUs, kPhaseWalkUs);
            const int passagesPerSpeed = m_settings.settlePassages + m_settings.recordPassages;
            for (const int rpm : m_speeds) {
                if (m_cancelled)
                    break;
                std::vector<PassageRecord> passages;
                for (int i = 0; i < passagesPerSpeed; ++i)
                    passages.push_back(rig.Run(engine.Next(rpm)));
                outcome.rows.push_back(Summarise(rpm, m_settings.settlePassages, std::move(passages)));
                {
                    const std::lock_guard lock(m_mutex);
                    ++m_done;
                    m_changed.notify_one();
                }
                if (outcome.rows.back().halted)
                    break;
            }
            outcome.instructions = rig.Instructions();
        } catch (const std::exception& e) {
            // An image that is not this firmware can hold words the chip does
            // not run, or switch its outputs without end.
            outcome.fault = e.what();
        }
        return outcome;
    }

    const picsim::ProgramWords& m_image;
    const FirmwareFacts& m_facts;
    SweepSettings m_settings;
    std::vector<int> m_speeds;
    std::vector<Controls> m_runs;
    std::vector<RunOutcome> m_outcomes;
    std::atomic<std::size_t> m_next = 0;
    std::atomic<bool> m_cancelled = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_done = 0;  // speed steps of all runs; guarded by m_mutex
    int m_finishedWorkers = 0;
};

}  // namespace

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
    return (passage.passage.exit - passage.sparks.front()) * DegreesPerMicrosecond(passage.passage.rpm);
}

int EveryCore()
{
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

SweepResult RunSweep(const picsim::ProgramWords& image, const FirmwareFacts& facts, const SweepSettings& settings,
                     SweepProgress* progress, int threads)
{
    // The curves' runs, then one for each function with its FUNC input grounded.
    std::vector<Controls> runs;
    for (const CurveRole role : kCurveRoles)
        runs.push_back(ControlsFor(role));
    std::vector<int> functionPins;
    for (int pin = 1; pin <= 2; ++pin) {
        if (facts.functions[pin - 1].kind == FunctionKind::None)
            continue;
        Controls controls;
        (pin == 1 ? controls.func1 : controls.func2) = true;
        runs.push_back(controls);
        functionPins.push_back(pin);
    }
    Runner runner(image, facts, settings, runs);
    std::vector<RunOutcome> outcomes = runner.RunAll(threads, progress);

    SweepResult result;
    result.settings = settings;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        result.instructions += outcomes[i].instructions;
        if (result.fault.empty())
            result.fault = outcomes[i].fault;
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
    result.cancelled = runner.Cancelled();
    return result;
}

}  // namespace bench
