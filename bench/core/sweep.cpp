#include "bench/core/sweep.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "project/curves/angle_tables.h"

using namespace project;

namespace bench {
namespace {

// The chip has finished its start-up long before the first passage.
constexpr double kFirstEntryUs = 20000;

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

class Runner {
public:
    Runner(const picsim::ProgramWords& image, const FirmwareFacts& facts, const SweepSettings& settings,
           SweepProgress* progress, int runs)
        : m_image(image), m_facts(facts), m_settings(settings), m_speeds(SweepSpeeds(settings)), m_progress(progress),
          m_total(runs * static_cast<int>(m_speeds.size()))
    {
    }

    // One run from power-up through every speed; stops early when the unit
    // halts or the sweep is cancelled.
    std::vector<SpeedRow> Run(const Controls& controls)
    {
        std::vector<SpeedRow> rows;
        try {
            FirmwareRig rig(m_image, m_facts, m_settings.timerTiming);
            rig.SetControls(controls);
            EngineModel engine(m_settings.cylinders, kFirstEntryUs, m_settings.sensorDelayUs);
            const int passagesPerSpeed = m_settings.settlePassages + m_settings.recordPassages;
            for (const int rpm : m_speeds) {
                if (m_cancelled || (m_progress && (m_cancelled = m_progress->Cancelled())))
                    break;
                std::vector<PassageRecord> passages;
                for (int i = 0; i < passagesPerSpeed; ++i)
                    passages.push_back(rig.Run(engine.Next(rpm)));
                rows.push_back(Summarise(rpm, m_settings.settlePassages, std::move(passages)));
                if (m_progress)
                    m_progress->Advanced(++m_done, m_total);
                if (rows.back().halted)
                    break;
            }
            m_instructions += rig.Instructions();
        } catch (const std::exception& e) {
            // An image that is not this firmware can hold words the chip does not run.
            if (m_fault.empty())
                m_fault = e.what();
        }
        return rows;
    }

    bool Cancelled() const { return m_cancelled; }
    const std::string& Fault() const { return m_fault; }
    std::uint64_t Instructions() const { return m_instructions; }

private:
    const picsim::ProgramWords& m_image;
    const FirmwareFacts& m_facts;
    SweepSettings m_settings;
    std::vector<int> m_speeds;
    SweepProgress* m_progress;
    int m_total;
    int m_done = 0;
    bool m_cancelled = false;
    std::string m_fault;
    std::uint64_t m_instructions = 0;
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

SweepResult RunSweep(const picsim::ProgramWords& image, const FirmwareFacts& facts, const SweepSettings& settings,
                     SweepProgress* progress)
{
    SweepResult result;
    result.settings = settings;
    const int functionRuns =
        static_cast<int>(std::count_if(facts.functions.begin(), facts.functions.end(),
                                       [](const FunctionLine& f) { return f.kind != FunctionKind::None; }));
    Runner runner(image, facts, settings, progress, static_cast<int>(kCurveRoles.size()) + functionRuns);
    for (const CurveRole role : kCurveRoles)
        result.curves.push_back({role, runner.Run(ControlsFor(role))});
    for (int pin = 1; pin <= 2; ++pin) {
        const FunctionLine& line = facts.functions[pin - 1];
        if (line.kind == FunctionKind::None)
            continue;
        Controls controls;
        (pin == 1 ? controls.func1 : controls.func2) = true;
        FunctionRun run{pin, line, runner.Run(controls), std::nullopt};
        const auto acted =
            std::find_if(run.rows.begin(), run.rows.end(), [&](const SpeedRow& r) { return Acted(line, r); });
        if (acted != run.rows.end())
            run.actsAtRpm = acted->rpm;
        result.functions.push_back(std::move(run));
    }
    result.instructions = runner.Instructions();
    result.cancelled = runner.Cancelled();
    result.fault = runner.Fault();
    return result;
}

}  // namespace bench
