#include "calculator/arithmetic/curve_table.h"

#include <algorithm>

#include "calculator/arithmetic/number_rules.h"
#include "platform/format.h"

namespace {

constexpr CurvePoint kTopPoint{kCurveTableSize - 1, kCurveTableSize - 1};
constexpr CurvePoint kBottomPoint{0, 0};

// Writes the entries from just below `from` down to `to` (inclusive) on the
// straight line between the two points; the fraction is dropped toward
// from.value. Nothing is written unless from lies above to.
void FillSegment(CurveTable& table, CurvePoint from, CurvePoint to)
{
    if (from.index <= to.index)
        return;
    const std::int32_t highest = std::min(from.index - 1, kCurveTableSize - 1);
    const std::int32_t lowest = std::max(to.index, 0);
    // The rise and the product are 32-bit integers and wrap like them.
    const auto rise = static_cast<std::int32_t>(std::int64_t{to.value} - from.value);
    const double run = static_cast<double>(std::int64_t{to.index} - from.index);
    for (std::int32_t k = highest; k >= lowest; --k) {
        const auto product = static_cast<std::int32_t>(std::int64_t{rise} * (std::int64_t{k} - from.index));
        const std::int32_t step = TruncateToInt32(product / run);
        table[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(std::int64_t{from.value} + step);
    }
}

}  // namespace

CurveTable BuildCurveTable(std::span<const CurvePoint> points)
{
    CurveTable table{};
    if (points.empty()) {
        FillSegment(table, kTopPoint, kBottomPoint);
    } else {
        for (std::size_t i = 1; i < points.size(); ++i)
            FillSegment(table, points[i - 1], points[i]);
        FillSegment(table, points.back(), kBottomPoint);
        FillSegment(table, kTopPoint, points.front());
    }
    table[kCurveTableSize - 1] = 0;
    return table;
}

std::string FormatCurveTable(const CurveTable& table)
{
    std::string text;
    for (int k = 0; k < kCurveTableSize; ++k)
        text += platform::Format("retlw\t.%i\t\t; %i\r\n", table[static_cast<std::size_t>(k)], k);
    return text;
}
