#include "project/curves/table_builder.h"

#include "platform/format.h"
#include "project/curves/angle_tables.h"

namespace project {

namespace {

constexpr int kAnchorCount = kSpeedPointCount + 2;

// Counts at which the anchors sit: a point below 1000 rpm, the nine speed
// points, and count 0, which closes the table. The 10000 rpm point sits at 16.
constexpr std::array<int, kAnchorCount> kAnchorCounts = {238, 166, 83, 55, 41, 33, 28, 24, 21, 16, 0};

// Value of the anchor below 1000 rpm (about 700 rpm): spark just before the exit.
constexpr int kSlowAnchorValue = 238;

// Segments from this one on end at 5000 rpm or faster; there a "нет" point
// (value 0) zeroes the whole segment instead of ramping down to it.
constexpr int kFirstSegmentCutByNone = 4;

// Entries just below a point whose next segment is cut that keep the point's
// value (TableRule::kCurrent).
constexpr int kEntriesHeldBelowCut = 2;

}  // namespace

std::optional<SparkTable> BuildSparkTable(const std::array<int, kSpeedPointCount>& angleIndex, TableRule rule)
{
    std::array<int, kAnchorCount> values{};
    values.front() = kSlowAnchorValue;
    for (int p = 0; p < kSpeedPointCount; ++p) {
        const auto& point = g_SpeedPoints[p];
        if (angleIndex[p] < 0 || static_cast<std::size_t>(angleIndex[p]) >= point.values.size())
            return std::nullopt;
        values[p + 1] = point.values[angleIndex[p]];
    }
    values.back() = 0;

    SparkTable table{};
    for (int k = 0; k < kAnchorCount; ++k)
        table[kAnchorCounts[k]] = static_cast<std::uint8_t>(values[k]);

    for (int k = 0; k + 1 < kAnchorCount; ++k) {
        const int upperCount = kAnchorCounts[k], lowerCount = kAnchorCounts[k + 1];
        const int upperValue = values[k], lowerValue = values[k + 1];
        const bool cut = k >= kFirstSegmentCutByNone && lowerValue == 0;
        const int held = rule == TableRule::kCurrent ? kEntriesHeldBelowCut : 0;
        for (int j = upperCount - 1; j >= lowerCount; --j) {
            // C++ integer division truncates toward zero, toward the slower end's value.
            const int step = (lowerValue - upperValue) * (j - upperCount) / (lowerCount - upperCount);
            const int value = !cut ? upperValue + step : upperCount - j <= held ? upperValue : 0;
            table[j] = static_cast<std::uint8_t>(value);
        }
    }
    return table;
}

std::string FormatTableText(const SparkTable& table)
{
    std::string text;
    for (int j = 0; j < kSparkTableSize; ++j)
        text += platform::Format("    retlw   .%.3i                ; %i\r\n", table[j], j);
    return text;
}

std::string BuildTableText(const std::array<int, kSpeedPointCount>& angleIndex)
{
    const std::optional<SparkTable> table = BuildSparkTable(angleIndex);
    return table ? FormatTableText(*table) : std::string();
}

}  // namespace project
