#pragma once
// Turns the nine options chosen for a curve into the firmware's 240-entry
// timing table and into the 240 assembler lines that the source writer copies
// under the table's label.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "project/curves/curve_state.h"

namespace project {

constexpr int kSparkTableSize = 240;

using SparkTable = std::array<std::uint8_t, kSparkTableSize>;

// How a table ends where a curve gives up its timed spark ("нет" after its
// last real point, or the table's end below the 10000 rpm point).
enum class TableRule {
    // The firmware measures, at a point's own speed, an index one or two
    // below the point's count (it counts after the entry tick, and the
    // anchor counts are whole numbers below the passage's length), so the
    // two entries just below a point whose next segment is cut keep that
    // point's value. Every table the wizard writes follows this rule.
    kCurrent,
    // Tables written before that: those two entries are 0, and at the last
    // real point's own speed the spark falls at the element's exit. Kept
    // only to recognise such projects.
    kEarlier,
};

// Entry j is the spark value for a passage of j timer counts, interpolated
// between fixed anchor counts. Empty for an option index that its speed point
// does not have.
std::optional<SparkTable> BuildSparkTable(const std::array<int, kSpeedPointCount>& angleIndex,
                                          TableRule rule = TableRule::kCurrent);

// The table as 240 "retlw" lines, index 0 first, each ending in CR LF.
std::string FormatTableText(const SparkTable& table);

// BuildSparkTable followed by FormatTableText; an empty text when the table
// is refused, which the source writer takes as a missing table.
std::string BuildTableText(const std::array<int, kSpeedPointCount>& angleIndex);

}  // namespace project
