#include "bench/core/comparison.h"

#include <algorithm>
#include <array>

#include "bench/core/decimal_text.h"
#include "platform/format.h"
#include "project/project_folder.h"

namespace bench {
namespace {

using project::FirmwareVersion;

// How the figures of an earlier version differ from those the wizard's
// firmware gives now, so that a difference is not taken for the curves'.
struct EarlierVersion {
    FirmwareVersion version;
    const char* text;
};

constexpr EarlierVersion kEarlierVersions[] = {
    {FirmwareVersion::kMeasuredCount,
     "сделан версией мастера до предсказания замедления: при постоянных оборотах искра на том же такте, что у "
     "прошивки мастера сейчас, при замедлении вала — раньше"},
    {FirmwareVersion::kFirst,
     "сделан первой версией мастера: искра на такт раньше, чем у прошивки мастера сейчас, а у последней точки "
     "каждой кривой уходит к выходу элемента, так что разница не только от кривых"},
};

std::string Degrees(const std::optional<double>& value, bool sign = false)
{
    return value ? (sign ? SignedText(*value) : DecimalText(*value)) : std::string("нет искры");
}

// A table line, each column two wider than its head (the heads hold the
// projects' names) and at least 9 characters.
std::string Row(const std::array<std::string, 6>& heads, const std::array<std::string, 6>& cells)
{
    std::string text;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        text += PadLeft(cells[c], c == 0 ? 7 : std::max<std::size_t>(9, TextWidth(heads[c]) + 2));
    }
    return text + "\n";
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

std::string Csv(const BenchRun& run, CsvForm form, const CsvFacts& facts, std::vector<std::string> comparison,
                std::string blocks)
{
    return SweepCsv(run.sweep, run.targets, form,
                    CsvContent{facts, FirstLine(FindingsText(run)), std::move(comparison), std::move(blocks)});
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
            points.push_back({role, target.rpm, target.label, otherTarget.label, target.degrees, otherTarget.degrees,
                              RealisedAt(run.sweep, role, target.rpm), RealisedAt(other.sweep, role, target.rpm)});
        }
    }
    return points;
}

std::vector<std::string> ProjectWarnings(const BenchRun& run, const std::string& name)
{
    std::vector<std::string> warnings;
    for (const EarlierVersion& earlier : kEarlierVersions)
        if (run.verdict.version == earlier.version)
            warnings.push_back(name + " " + earlier.text);
    // Each table of the image that its summary's curves do not give.
    std::string curves;
    for (const CurveRole role : kCurveRoles)
        if (run.verdict.tableDiffers[static_cast<int>(role)])
            curves += (curves.empty() ? "" : ", ") + std::string(CurveName(role));
    if (!curves.empty())
        warnings.push_back(
            platform::Format("%s: таблица в %s не совпадает со сводкой в %s (%s): это УОЗ прошивки, а не кривых сводки",
                             name.c_str(), project::kImageFileName, project::kSourceFileName, curves.c_str()));
    return warnings;
}

std::vector<std::string> ComparisonHead(const BenchRun& run, const BenchRun& other, const std::string& name,
                                        const std::string& otherName)
{
    std::vector<std::string> head = {platform::Format("%s и %s (разница — %s минус %s)", name.c_str(),
                                                      otherName.c_str(), otherName.c_str(), name.c_str())};
    for (const auto& [each, eachName] : {std::pair(&run, &name), std::pair(&other, &otherName)})
        for (std::string& warning : ProjectWarnings(*each, *eachName))
            head.push_back(std::move(warning));
    return head;
}

std::string ComparisonText(const BenchRun& run, const BenchRun& other, const std::string& name,
                           const std::string& otherName)
{
    const std::vector<std::string> head = ComparisonHead(run, other, name, otherName);
    std::string text = "Сравнение: " + head[0] + "\n";
    for (std::size_t i = 1; i < head.size(); ++i)
        text += head[i] + "\n";
    const std::array<std::string, 6> heads = {
        "об/мин", "метка " + name, "метка " + otherName, "УОЗ " + name + ", °", "УОЗ " + otherName + ", °", "разница"};
    std::optional<CurveRole> curve;
    for (const PointComparison& point : ComparePoints(run, other)) {
        if (curve != point.role) {
            curve = point.role;
            text += std::string(CurveName(point.role)) + "\n" + Row(heads, heads);
        }
        const std::optional<double> difference = point.Difference();
        text += Row(heads, {std::to_string(point.rpm), point.label, point.otherLabel, Degrees(point.realised),
                            Degrees(point.otherRealised), difference ? Degrees(difference, true) : std::string()});
    }
    return text;
}

std::string ComparisonCsv(const BenchRun& run, const BenchRun& other, const std::string& name,
                          const std::string& otherName, CsvForm form)
{
    const bool russian = form == CsvForm::Russian;
    auto label = [&](const std::string& text, const std::optional<double>& degrees) {
        return degrees ? CsvNumber(form, degrees, 1) : russian ? text : std::string();
    };
    std::string csv = "\n";
    csv += russian
               ? CsvLine(form, {"Характеристика", "Обороты, об/мин", "Метка " + name + ", °",
                                "Метка " + otherName + ", °", "УОЗ среднее " + name + ", °",
                                "УОЗ среднее " + otherName + ", °", "Разница, " + otherName + " минус " + name + ", °"})
               : CsvLine(form, {"project", "other_project", "curve", "rpm", "label", "other_label", "advance_mean",
                                "other_advance_mean", "difference"});
    for (const PointComparison& point : ComparePoints(run, other)) {
        std::vector<std::string> cells = {
            CsvCurveName(form, point.role),        std::to_string(point.rpm),
            label(point.label, point.degrees),     label(point.otherLabel, point.otherDegrees),
            CsvNumber(form, point.realised, 2),    CsvNumber(form, point.otherRealised, 2),
            CsvNumber(form, point.Difference(), 2)};
        if (!russian)
            cells.insert(cells.begin(), {name, otherName});
        csv += CsvLine(form, cells);
    }
    return csv;
}

std::string RunCsv(const BenchRun& run, CsvForm form, const CsvFacts& facts)
{
    return Csv(run, form, facts, {}, {});
}

std::string RunCsv(const BenchRun& run, CsvForm form, const CsvFacts& facts, const BenchRun& other,
                   const std::string& name, const std::string& otherName)
{
    return Csv(run, form, facts, ComparisonHead(run, other, name, otherName),
               ComparisonCsv(run, other, name, otherName, form));
}

}  // namespace bench
