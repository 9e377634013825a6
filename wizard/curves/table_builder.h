#pragma once
// Turns the nine options chosen for a curve into the firmware's 240-entry
// timing table and into the 240 assembler lines that the source writer copies
// under the table's label.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "wizard/curves/curve_state.h"

constexpr int kSparkTableSize = 240;

using SparkTable = std::array<std::uint8_t, kSparkTableSize>;

// Entry j is the spark value for a passage of j timer counts, interpolated
// between fixed anchor counts. Empty for an option index that its speed point
// does not have.
std::optional<SparkTable> BuildSparkTable(const std::array<int, kSpeedPointCount>& angleIndex);

// The table as 240 "retlw" lines, index 0 first, each ending in CR LF.
std::string FormatTableText(const SparkTable& table);

// BuildSparkTable followed by FormatTableText; an empty text when the table
// is refused, which the source writer takes as a missing table.
std::string BuildTableText(const std::array<int, kSpeedPointCount>& angleIndex);
