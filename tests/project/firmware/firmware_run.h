#pragma once
// The generated firmware, assembled with gpasm, running in the simulator at
// 4 MHz with a Hall-sensor signal driven tick by tick: each tick's handler sees
// the level the test sets when that tick's interrupt is taken. And the coil
// moments that a run of passages must give, worked out from the timing tables
// and the rules of the firmware (filter delay, counting, switch-on delay), not
// read back from it.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "project/source/firmware_versions.h"
#include "simulator/pic14_sim.h"
#include "tests/project/firmware/firmware_build.h"

namespace fwtest {

// Pins of the ignition unit.
constexpr int kSensorPin = 1, kCoilPin = 2, kCoilNPin = 3, kLedNPin = 2;
constexpr int kFunc1Pin = 4, kFunc2Pin = 5, kSelect1Pin = 6, kSelect2Pin = 7;
constexpr int kFilterTicks = 3;   // ticks of a new sensor level before it counts
constexpr int kCountLimit = 239;  // the passage count stops here
constexpr int kTickCycles = 60;   // the firmware's tick, in instruction cycles

// Output changes as (tick, level).
using TickChanges = std::vector<std::pair<long, bool>>;

// The unit on the bench: the firmware for `settings`, the simulated chip,
// a shutter driven tick by tick and the record of every tick. On leaving it
// checks that no tick was lost, no watchdog reset came, the stack stayed
// within three levels and the coil outputs never agreed for longer than one
// instruction cycle.
class UnitBench {
public:
    explicit UnitBench(const project::WizardSettings& settings, const TestCurves& curves = DistinctPresetCurves(),
                       std::uint8_t ramFill = 0, project::FirmwareVersion version = project::kCurrentFirmware);
    UnitBench(const AssembledFirmware& fw, const project::WizardSettings& settings, std::uint8_t ramFill = 0);
    ~UnitBench();
    UnitBench(const UnitBench&) = delete;
    UnitBench& operator=(const UnitBench&) = delete;

    // Longest stretch, in instruction cycles, in which pCOIL and pCOIL_N had
    // the same level, from the moment start-up makes them outputs (until
    // then both read high as undriven inputs).
    std::uint64_t LongestCoilAgreement() const;

    // The shutter's element in the sensor or not, in the polarity of the shutter.
    void SetElement(bool inSensor) { m_pic.SetInput(Port::B, kSensorPin, inSensor == m_metal); }
    // A FUNC or SELECT input grounded (active) or open.
    void Ground(int pin, bool grounded) { m_pic.SetInput(Port::B, pin, !grounded); }

    // Runs until the handlers of `count` more ticks have finished: it stops
    // as the next tick is taken (or when the chip stops taking ticks).
    void RunTicks(std::uint64_t count);
    void RunSeconds(double seconds) { m_pic.RunFor(static_cast<std::uint64_t>(seconds * Pic14::kCyclesPerSecond)); }

    // Tick during which a cycle fell (-1 before the first tick).
    long TickAt(std::uint64_t cycle) const;
    // Changes of an output pin, from the first tick on.
    TickChanges Changes(Port port, int pin) const;
    TickChanges CoilChanges() const { return Changes(Port::B, kCoilPin); }
    std::vector<PinChange> CoilEdges() const;
    bool CoilOn() const { return m_pic.Pin(Port::B, kCoilPin); }
    bool LedOn() const { return !m_pic.Pin(Port::A, kLedNPin); }
    std::uint64_t Passes() const { return m_pic.Executions(m_mainLoop); }
    std::uint64_t PassesAtTick(long tick) const { return m_passesAtTick.at(tick); }
    // First tick from `from` on at whose start the filtered FUNC or SELECT
    // input on `pin` is active; -1 if none.
    long ActiveFromTick(int pin, long from) const;
    std::uint64_t TickCycle(long tick) const { return m_tickStart.at(tick); }
    // The cycle each tick's interrupt was taken at.
    const std::vector<std::uint64_t>& TickStarts() const { return m_tickStart; }

    std::function<bool(std::uint64_t)> element;  // the shutter, per tick
    Pic14& Pic() { return m_pic; }
    const Pic14& Pic() const { return m_pic; }

private:
    AssembledFirmware m_fw;
    Pic14 m_pic;
    bool m_metal;
    std::uint16_t m_mainLoop;
    std::uint16_t m_ports;
    std::vector<std::uint64_t> m_tickStart;
    std::vector<std::uint64_t> m_passesAtTick;
    std::vector<std::uint8_t> m_portsAtTick;
};

// A shutter turning through passages of given raw lengths in ticks: the
// element is in the sensor for `in` ticks, then out for `out` ticks.
struct Passage {
    int in;
    int out;
};

std::vector<Passage> Steady(int in, int out, int count);

struct Schedule {
    std::vector<std::uint64_t> rawIn;  // first tick of each passage's raw signal
    std::function<bool(std::uint64_t)> element;
    std::uint64_t end;
};

Schedule Rotate(std::uint64_t start, const std::vector<Passage>& passages);

// The coil changes that a run of passages from tick `start` on must produce
// by the rules of `version` (the measured-count one or the current one), up
// to the end of the last passage.
TickChanges ExpectedCoil(std::uint64_t start, const std::vector<Passage>& passages, const project::SparkTable& table,
                         project::FirmwareVersion version = project::kCurrentFirmware);

// The ticks at which a run of coil changes switches the coil off.
std::vector<long> SparkTicks(const TickChanges& coil);

}  // namespace fwtest
