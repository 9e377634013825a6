#include "bench/core/realised_advance.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include "bench/core/decimal_text.h"
#include "bench/core/image_assembly.h"
#include "bench/core/sweep.h"
#include "platform/cp1251.h"
#include "platform/format.h"
#include "project/curves/angle_tables.h"
#include "project/source/source_writer.h"

using namespace project;

namespace bench {
namespace {

// Sources whose images are kept: the wizard's other pages change the
// settings now and then, and going back to an earlier choice is common.
constexpr std::size_t kKeptImages = 4;
constexpr const char* kStoppedReason = "расчёт прерван";

bool Stopped(const std::function<bool()>& stop)
{
    return stop && stop();
}

// A difference with its sign, "+0,3", "−1,4", "0,0", in the wizard's
// typography: a minus sign rather than a hyphen.
std::string SignedDegrees(double value)
{
    const std::string text = WithDecimalComma(SignedText(value));
    return text.front() == '-' ? "−" + text.substr(1) : text;
}

bool EveryTableBuilds(const RoleCurves& curves)
{
    return std::all_of(curves.begin(), curves.end(),
                       [](const auto& curve) { return BuildSparkTable(curve).has_value(); });
}

}  // namespace

int RealisedAdvance::Misses() const
{
    return static_cast<int>(
        std::count_if(points.begin(), points.end(), [](const RealisedPoint& p) { return p.missed; }));
}

RoleCurves CurvesByRole(const project::WizardCurves& curves)
{
    const std::array<const project::CurveState*, 3> byRole = {curves.curveDefault, curves.curve1, curves.curve2};
    RoleCurves options{};
    for (std::size_t role = 0; role < byRole.size(); ++role)
        if (byRole[role] != nullptr)
            options[role] = byRole[role]->m_nAngleIndex;
    return options;
}

picsim::ProgramWords WithTables(picsim::ProgramWords image, const RoleCurves& curves)
{
    for (const CurveRole role : kCurveRoles) {
        const std::optional<SparkTable> table = BuildSparkTable(curves[static_cast<int>(role)]);
        if (!table)
            continue;
        for (int i = 0; i < kSparkTableSize; ++i)
            image[TableEntryAddress(TableAddress(role), i)] = kRetlw | (*table)[i];
    }
    return image;
}

platform::Expected<std::string> CurvelessSource(const WizardSettings& settings)
{
    CurveState curve;
    curve.m_nAngleIndex = g_PresetAngleIndex[0];
    curve.m_strTable = BuildTableText(curve.m_nAngleIndex);
    const std::tm fixedDate{};
    const IgnitionSource source = BuildIgnitionSource(settings, {&curve, &curve, &curve}, fixedDate);
    const platform::Cp1251Result bytes = platform::Utf8ToCp1251(source.text);
    if (!source.complete || !bytes.ok)
        return platform::Unexpected("исходный текст прошивки не составляется для этих настроек");
    return bytes.bytes;
}

RealisedAdvanceCalculator::RealisedAdvanceCalculator(std::optional<std::filesystem::path> assembler)
    : m_assembler(std::move(assembler))
{
}

platform::Expected<RealisedAdvanceCalculator::Firmware>
RealisedAdvanceCalculator::FirmwareFor(const WizardSettings& settings, const std::function<bool()>& stop)
{
    platform::Expected<std::string> source = CurvelessSource(settings);
    if (!source)
        return platform::Unexpected(source.error());
    const auto kept =
        std::find_if(m_cache.begin(), m_cache.end(), [&](const Assembled& a) { return a.source == *source; });
    if (kept != m_cache.end()) {
        std::rotate(kept, kept + 1, m_cache.end());
        return m_cache.back().firmware;
    }
    if (!m_assembler)
        return platform::Unexpected(kNoAssemblerReason);

    ++m_assemblies;
    platform::Expected<picsim::ProgramWords> image = AssembleImage(*m_assembler, *source, settings.McuType, stop);
    // A stopped assembly says nothing about the source: it is not kept.
    if (!image && image.error() == kAssemblyStoppedReason)
        return platform::Unexpected(kStoppedReason);
    platform::Expected<Firmware> firmware = [&]() -> platform::Expected<Firmware> {
        if (!image)
            return platform::Unexpected(image.error());
        const platform::Expected<FirmwareFacts> facts = ReadFirmwareFacts(*source);
        if (!facts)
            return platform::Unexpected(facts.error());
        return Firmware{std::move(*image), *facts};
    }();
    if (m_cache.size() == kKeptImages)
        m_cache.erase(m_cache.begin());
    m_cache.push_back({std::move(*source), std::move(firmware)});
    return m_cache.back().firmware;
}

platform::Expected<RealisedAdvance> RealisedAdvanceCalculator::Compute(const RealisedRequest& request,
                                                                       const std::function<bool()>& stop)
{
    if (Stopped(stop))
        return platform::Unexpected(kStoppedReason);
    if (!EveryTableBuilds(request.curves))
        return platform::Unexpected("в кривой выбран угол, которого нет в списке точки");
    platform::Expected<Firmware> firmware = FirmwareFor(request.settings, stop);
    if (!firmware)
        return platform::Unexpected(firmware.error());
    const picsim::ProgramWords image = WithTables(firmware->image, request.curves);

    // The bench's own steady run of this curve: its nine points are the
    // bench's figures exactly.
    SweepResult sweep;
    sweep.chip = firmware->facts.chip;
    try {
        SteadyRun run = RunSteadySpeeds(image, firmware->facts, sweep.settings, ControlsFor(request.role), stop);
        sweep.curves.push_back({request.role, std::move(run.rows)});
    } catch (const std::exception& e) {
        return platform::Unexpected(std::string("симулятор не смог выполнить прошивку: ") + e.what());
    }
    if (Stopped(stop))
        return platform::Unexpected(kStoppedReason);

    RealisedAdvance advance;
    advance.role = request.role;
    advance.tolerance = request.tolerance;
    const Verdict verdict = Judge(image, request.curves, sweep, {advance.tolerance});
    const CurveTargets targets = TargetsOf(request.curves[static_cast<int>(request.role)]);
    for (int p = 0; p < kSpeedPointCount; ++p) {
        RealisedPoint& point = advance.points[p];
        point.rpm = targets[p].rpm;
        point.target = targets[p].degrees;
        point.missed = std::any_of(verdict.misses.begin(), verdict.misses.end(),
                                   [&](const PointMiss& miss) { return miss.rpm == point.rpm; });
    }
    for (const SpeedRow& row : sweep.curves.front().rows) {
        if (row.rpm >= kLineFromRpm)
            advance.line.push_back({row.rpm, row.advanceMean});
        for (RealisedPoint& point : advance.points)
            if (point.rpm == row.rpm)
                point.realised = row.advanceMean;
    }
    for (const RealisedPoint& point : advance.points) {
        if (!point.target || !point.realised)
            continue;
        const double difference = *point.realised - *point.target;
        if (!advance.largestRpm || std::abs(difference) > std::abs(advance.largestDifference)) {
            advance.largestRpm = point.rpm;
            advance.largestDifference = difference;
        }
    }
    return advance;
}

std::string RealisedSummaryText(const RealisedAdvance& advance)
{
    const std::string tolerance = WithDecimalComma(platform::Format("±%g°", advance.tolerance));
    std::string text = "Расчёт двигателя: ";
    if (advance.largestRpm)
        text += platform::Format("наибольшее расхождение %s° при %i об/мин",
                                 SignedDegrees(advance.largestDifference).c_str(), *advance.largestRpm);
    else
        text += "искры нет ни в одной точке с выбранным углом";
    if (advance.Misses() == 0)
        return text + ", все точки в допуске " + tolerance;
    std::string missed;
    for (const RealisedPoint& point : advance.points)
        if (point.missed)
            missed += (missed.empty() ? "" : ", ") + std::to_string(point.rpm);
    return text + "; вне допуска " + tolerance + ": " + missed + " об/мин";
}

std::string RealisedFailureText(const std::string& reason)
{
    return "Расчёт двигателя не показан: " + reason + ".";
}

}  // namespace bench
