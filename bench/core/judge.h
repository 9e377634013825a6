#pragma once
// The verdict on a firmware: its three tables must be the ones the table
// builder makes from the curves it was generated from, and over the whole
// sweep every passage must fire exactly one spark, at the tick that the
// curve's table gives for the passage count the firmware measured (at the
// element's exit where the table says 0 or the moment lies beyond the
// passage), with no lost timer tick and no watchdog reset.
#include <array>
#include <string>
#include <vector>

#include "bench/core/sweep.h"
#include "simulator/intel_hex.h"
#include "wizard/curves/table_builder.h"

namespace bench {

// The tables rebuilt from the curves, by curve role.
using RoleTables = std::array<SparkTable, 3>;

struct Verdict {
    bool passed = false;
    std::vector<std::string> findings;  // one line per curve and speed (or table) that failed
};

// The entries of a table in the image; an entry that is not a "retlw" reads
// as empty.
std::array<std::optional<int>, kSparkTableSize> ImageTable(const picsim::ProgramWords& image, std::uint32_t address);

// The tick at which a passage's spark should fall, by the firmware's rules.
long ExpectedSparkTick(const PassageRecord& passage, const SparkTable& table);

Verdict Judge(const picsim::ProgramWords& image, const RoleTables& rebuilt, const SweepResult& sweep);

}  // namespace bench
