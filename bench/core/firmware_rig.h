#pragma once
// The generated firmware running in the simulated chip, wired to the engine:
// the Hall sensor follows the shutter, SELECT and FUNC inputs are grounded or
// open as asked, and every passage is recorded as the outside world sees it
// (coil and LED edges, timer ticks) together with the two firmware variables
// that say which table entry the passage used. The rig keeps nothing of a
// passage once it has been recorded, so its memory does not grow with the run.
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/core/engine_model.h"
#include "bench/core/firmware_facts.h"
#include "simulator/intel_hex.h"
#include "simulator/pic14_sim.h"

namespace bench {

// The four control inputs; true means grounded (active).
struct Controls {
    bool select1 = false;
    bool select2 = false;
    bool func1 = false;
    bool func2 = false;
};

struct PassageRecord {
    Passage passage;
    // The passage count that the firmware looked the spark moment up for
    // (the previous passage's), and the spark moment it found, in ticks from
    // the entry (0: at the exit). -1 when the firmware never took the entry.
    int index = -1;
    int sparkValue = -1;
    // The index of the passage before, which the firmware held beside `index`
    // when it looked the moment up (0: none measured since reset; -1: no
    // passage recorded before this one).
    int previousIndex = -1;
    // Ticks (interrupts counted from power-up) in which the firmware took the
    // entry and the exit over, seen by the LED; -1 when not seen.
    long entryTick = -1;
    long exitTick = -1;
    // Falling coil edges from this entry up to the next one: time and tick.
    std::vector<double> sparks;
    std::vector<long> sparkTicks;
    // Coil current time before the first spark, in microseconds.
    double dwellUs = 0;
    bool halted = false;  // the tick interrupt stopped during the passage
    std::uint64_t lostTicks = 0;
    std::uint64_t watchdogResets = 0;

    bool operator==(const PassageRecord&) const = default;
};

// The most output changes a passage may have. The unit's firmware switches
// the coil, its inverted output and the LED twice each per passage, and sets
// its outputs once at start-up.
inline constexpr std::uint64_t kMostOutputChanges = 100;

class FirmwareRig {
public:
    // Throws std::runtime_error when the image does not fit the chip.
    FirmwareRig(const picsim::ProgramWords& image, const FirmwareFacts& facts,
                picsim::TimerTiming timing = picsim::kDataSheetTiming);
    ~FirmwareRig();

    void SetControls(const Controls& controls);
    // Runs the chip through one passage of the element, up to its end.
    // Throws std::runtime_error when the outputs changed more often in the
    // passage than kMostOutputChanges: no firmware of the unit does that, and
    // recording it would take memory without bound.
    PassageRecord Run(const Passage& passage);

    std::uint64_t Instructions() const;
    std::uint64_t Cycles() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace bench
