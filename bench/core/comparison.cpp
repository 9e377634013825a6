#include "bench/core/comparison.h"

#include <algorithm>
#include <array>

#include "platform/format.h"

namespace bench {
namespace {

std::string Degrees(const std::optional<double>& value, bool sign = false)
{
    return value ? platform::Format(sign ? "%+.1f" : "%.1f", *value) : std::string("нет искры");
}

std::string Row(const std::array<std::string, 6>& cells)
{
    constexpr std::array<std::size_t, 6> kWidths = {7, 9, 9, 11, 11, 9};
    std::string text;
    for (std::size_t c = 0; c < cells.size(); ++c)
        text += PadLeft(cells[c], kWidths[c]);
    return text + "\n";
}

}  // namespace

std::optional<double> PointComparison::Difference() const
{
    if (!realised || !otherRealised)
        return std::nullopt;
    return *otherRealised - *realised;
}

std::optional<double> RealisedAt(const SweepResult& sweep, CurveRole role, int rpm)
{
    for (const CurveRun& run : sweep.curves) {
        if (run.role != role)
            continue;
        const auto row =
            std::find_if(run.rows.begin(), run.rows.end(), [rpm](const SpeedRow& r) { return r.rpm == rpm; });
        if (row != run.rows.end())
            return row->advanceMean;
    }
    return std::nullopt;
}

std::vector<PointComparison> ComparePoints(const BenchRun& run, const BenchRun& other)
{
    std::vector<PointComparison> points;
    for (const CurveRole role : kCurveRoles) {
        const int r = static_cast<int>(role);
        for (std::size_t p = 0; p < run.targets[r].size(); ++p) {
            const TargetPoint& target = run.targets[r][p];
            const TargetPoint& otherTarget = other.targets[r][p];
            points.push_back({role, target.rpm, target.label, otherTarget.label,
                              RealisedAt(run.sweep, role, target.rpm), RealisedAt(other.sweep, role, target.rpm)});
        }
    }
    return points;
}

std::string ComparisonText(const BenchRun& run, const BenchRun& other, const std::string& name,
                           const std::string& otherName)
{
    std::string text =
        platform::Format("Сравнение: %s и %s (разница — второй минус первый)\n", name.c_str(), otherName.c_str());
    std::optional<CurveRole> curve;
    for (const PointComparison& point : ComparePoints(run, other)) {
        if (curve != point.role) {
            curve = point.role;
            text += std::string(CurveName(point.role)) + "\n" +
                    Row({"об/мин", "метка 1", "метка 2", "УОЗ 1, °", "УОЗ 2, °", "разница"});
        }
        const std::optional<double> difference = point.Difference();
        text += Row({std::to_string(point.rpm), point.label, point.otherLabel, Degrees(point.realised),
                     Degrees(point.otherRealised), difference ? Degrees(difference, true) : std::string()});
    }
    return text;
}

}  // namespace bench
