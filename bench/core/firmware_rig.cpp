#include "bench/core/firmware_rig.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/format.h"
#include "simulator/pic14_sim.h"

namespace bench {
namespace {

using picsim::Port;

// The unit's pins, as the port assignment of the firmware names them.
constexpr int kSensorPin = 1, kCoilPin = 2, kLedNPin = 2;
constexpr int kFunc1Pin = 4, kFunc2Pin = 5, kSelect1Pin = 6, kSelect2Pin = 7;

// One instruction cycle is one microsecond at the unit's 4 MHz clock.
std::uint64_t CycleAt(double microseconds)
{
    return static_cast<std::uint64_t>(std::ceil(microseconds));
}

}  // namespace

struct FirmwareRig::State {
    State(const picsim::ProgramWords& image, const FirmwareFacts& f, picsim::TimerTiming timing)
        : pic(image, f.chip, 0, timing), facts(f)
    {
    }

    picsim::Pic14 pic;
    FirmwareFacts facts;
    // The cycles at which the interrupts were taken from the last one before
    // the passage on, and how many came before those.
    std::vector<std::uint64_t> tickStarts;
    long ticksBefore = 0;
    std::uint64_t lastCoilOn = 0;
    int lastIndex = -1;

    // The tick (interrupts counted from power-up) that a cycle of the passage
    // falls in; -1 before the first.
    long TickAt(std::uint64_t cycle) const
    {
        return ticksBefore +
               static_cast<long>(std::upper_bound(tickStarts.begin(), tickStarts.end(), cycle) - tickStarts.begin()) -
               1;
    }

    // Keeps only the tick that runs on into the next passage.
    void ForgetPassage()
    {
        pic.ForgetPinChanges();
        if (tickStarts.size() > 1) {
            ticksBefore += static_cast<long>(tickStarts.size()) - 1;
            tickStarts.erase(tickStarts.begin(), tickStarts.end() - 1);
        }
    }
};

FirmwareRig::FirmwareRig(const picsim::ProgramWords& image, const FirmwareFacts& facts, picsim::TimerTiming timing)
    : m_state(std::make_unique<State>(image, facts, timing))
{
    State& s = *m_state;
    s.pic.onInterrupt = [&s](std::uint64_t) { s.tickStarts.push_back(s.pic.Cycles()); };
    s.pic.LimitPinChanges(kMostOutputChanges);
    s.pic.SetInput(Port::B, kSensorPin, SensorLevel(false, facts.metalPetal));
    SetControls({});
}

FirmwareRig::~FirmwareRig() = default;

void FirmwareRig::SetControls(const Controls& controls)
{
    picsim::Pic14& pic = m_state->pic;
    pic.SetInput(Port::B, kSelect1Pin, !controls.select1);
    pic.SetInput(Port::B, kSelect2Pin, !controls.select2);
    pic.SetInput(Port::B, kFunc1Pin, !controls.func1);
    pic.SetInput(Port::B, kFunc2Pin, !controls.func2);
}

std::uint64_t FirmwareRig::Instructions() const
{
    return m_state->pic.Instructions();
}
std::uint64_t FirmwareRig::Cycles() const
{
    return m_state->pic.Cycles();
}

PassageRecord FirmwareRig::Run(const Passage& passage)
{
    State& s = *m_state;
    picsim::Pic14& pic = s.pic;
    PassageRecord record;
    record.passage = passage;
    const std::uint64_t lostBefore = pic.LostOverflows(), resetsBefore = pic.WatchdogResets();
    const std::uint64_t ticksBefore = pic.InterruptCount();

    // The sensor's edges, and with them the whole window of the passage,
    // follow the element by the sensor's delay.
    const double delay = passage.sensorDelay;
    pic.RunUntil(CycleAt(passage.entry + delay));
    pic.SetInput(Port::B, kSensorPin, SensorLevel(true, s.facts.metalPetal));
    pic.RunUntil(CycleAt(passage.exit + delay));
    // The firmware takes the exit over only some ticks later: what it holds
    // now still belongs to this passage.
    record.index = pic.File(s.facts.lastSectorCntAddress);
    record.sparkValue = pic.File(s.facts.sparkTimeAddress);
    pic.SetInput(Port::B, kSensorPin, SensorLevel(false, s.facts.metalPetal));
    const std::uint64_t ticksInside = pic.InterruptCount();
    pic.RunUntil(CycleAt(passage.end + delay));

    record.halted = pic.InterruptCount() == ticksInside || ticksInside == ticksBefore;
    record.lostTicks = pic.LostOverflows() - lostBefore;
    record.watchdogResets = pic.WatchdogResets() - resetsBefore;

    if (pic.PinChangeCount() > kMostOutputChanges)
        throw std::runtime_error(platform::Format("выход переключается слишком часто: %llu раз за проход",
                                                  static_cast<unsigned long long>(pic.PinChangeCount())));
    for (const picsim::PinChange& c : pic.PinChanges()) {
        const long tick = s.TickAt(c.cycle);
        if (tick < 0)
            continue;  // start-up sets the outputs: no edge of the engine's
        if (c.port == Port::A && c.bit == kLedNPin) {
            // The LED comes on in the first tick after the entry and goes out
            // in the first tick after the exit.
            (c.level ? record.exitTick : record.entryTick) = tick - 1;
        } else if (c.port == Port::B && c.bit == kCoilPin) {
            if (c.level) {
                s.lastCoilOn = c.cycle;
            } else {
                if (record.sparks.empty())
                    record.dwellUs = static_cast<double>(c.cycle - s.lastCoilOn);
                record.sparks.push_back(static_cast<double>(c.cycle));
                record.sparkTicks.push_back(tick);
            }
        }
    }
    if (record.entryTick < 0)
        record.index = record.sparkValue = -1;
    record.previousIndex = std::exchange(s.lastIndex, record.index);
    s.ForgetPassage();
    return record;
}

}  // namespace bench
