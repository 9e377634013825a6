#include "bench/core/judge.h"

#include <algorithm>
#include <cmath>

#include "bench/core/report.h"
#include "platform/format.h"
#include "project/project_folder.h"

using namespace project;

namespace bench {
namespace {

constexpr int kCountLimit = 239;  // the firmware stops counting a passage here
constexpr std::uint16_t kRetlw = 0x3400, kRetlwMask = 0x3F00;

using ImageEntries = std::array<std::optional<int>, kSparkTableSize>;

bool Same(const ImageEntries& inImage, const SparkTable& table)
{
    return std::equal(inImage.begin(), inImage.end(), table.begin());
}

std::string TableFinding(CurveRole role, const ImageEntries& inImage, const SparkTable& rebuilt)
{
    int differences = 0, first = -1;
    for (int i = 0; i < kSparkTableSize; ++i) {
        if (inImage[i] == rebuilt[i])
            continue;
        if (first < 0)
            first = i;
        ++differences;
    }
    if (first < 0)
        return {};
    const std::string found = inImage[first] ? std::to_string(*inImage[first]) : "не retlw";
    return platform::Format(
        "%s: таблица в %s не совпадает с построенной по кривой: "
        "индекс %i — %s вместо %i (всего различий: %i)",
        CurveName(role), kImageFileName, first, found.c_str(), rebuilt[first], differences);
}

// What went wrong in one passage, or nothing.
std::string PassageFault(const PassageRecord& p, const SparkTable& table, bool earlierRule)
{
    if (p.halted)
        return "контроллер перестал обрабатывать такты таймера";
    if (p.watchdogResets > 0)
        return platform::Format("сброс сторожевым таймером (%llu)", static_cast<unsigned long long>(p.watchdogResets));
    if (p.lostTicks > 0)
        return platform::Format("потеряно тактов таймера: %llu", static_cast<unsigned long long>(p.lostTicks));
    if (p.entryTick < 0 || p.exitTick < 0)
        return "прошивка не заметила вход или выход элемента";
    if (p.sparks.empty())
        return "нет искры";
    if (p.sparks.size() > 1)
        return platform::Format("%zu искры за один проход", p.sparks.size());
    if (p.index >= kSparkTableSize)
        return platform::Format("индекс %i вне таблицы", p.index);
    const long expected = ExpectedSparkTick(p, table, earlierRule);
    if (p.sparkTicks.front() == expected)
        return {};
    return platform::Format("искра на %li-м такте после входа, по таблице на %li-м (индекс %i, значение %i)",
                            p.sparkTicks.front() - p.entryTick, expected - p.entryTick, p.index, table[p.index]);
}

std::string Degrees(double value)
{
    return platform::Format("%.1f°", value);
}

// What the engine got at a speed point instead of the curve's choice, or
// nothing when it got the choice.
std::string PointFault(const SpeedRow& row, const TargetPoint& target, double tolerance)
{
    const int recorded = static_cast<int>(row.passages.size()) - row.settle;
    const std::string realised = row.advanceMean ? Degrees(*row.advanceMean) : std::string("нет искры");
    if (!target.degrees) {
        if (row.firedAtExit == recorded)
            return {};
        return platform::Format("«нет» — искра по таблице вместо выхода элемента в %i из %i проходов (УОЗ %s)",
                                recorded - row.firedAtExit, recorded, realised.c_str());
    }
    const std::string label = Degrees(*target.degrees);
    if (!row.advanceMean)
        return platform::Format("метка %s, искры нет", label.c_str());
    // An angle within the tolerance of top dead centre is what a spark at the
    // exit gives; any other chosen angle must be timed.
    if (row.firedAtExit > 0 && *target.degrees > tolerance)
        return platform::Format("метка %s, получено %s — искра при выходе элемента в %i из %i проходов", label.c_str(),
                                realised.c_str(), row.firedAtExit, recorded);
    const double difference = *row.advanceMean - *target.degrees;
    if (std::abs(difference) <= tolerance)
        return {};
    return platform::Format("метка %s, получено %s — отклонение %+.1f° больше допуска %.1f°", label.c_str(),
                            realised.c_str(), difference, tolerance);
}

}  // namespace

ImageEntries ImageTable(const picsim::ProgramWords& image, std::uint32_t address)
{
    ImageEntries entries;
    for (int i = 0; i < kSparkTableSize; ++i) {
        const auto word = image.find(address + 1 + static_cast<std::uint32_t>(i));
        if (word != image.end() && (word->second & kRetlwMask) == kRetlw)
            entries[i] = word->second & 0xFF;
    }
    return entries;
}

long ExpectedSparkTick(const PassageRecord& p, const SparkTable& table, bool earlierRule)
{
    const int value = p.index >= 0 && p.index < kSparkTableSize ? table[p.index] : 0;
    const long count = std::min<long>(p.exitTick - p.entryTick - 1, kCountLimit);
    const long tick = value + (earlierRule ? 0 : 1);
    return value != 0 && tick <= count ? p.entryTick + tick : p.exitTick;
}

Verdict Judge(const picsim::ProgramWords& image, const RoleCurves& curves, const SweepResult& sweep,
              double toleranceDegrees)
{
    Verdict verdict;
    std::array<ImageEntries, 3> inImage;
    std::array<SparkTable, 3> current, earlier;
    for (const CurveRole role : kCurveRoles) {
        const int r = static_cast<int>(role);
        // The reader accepted only options that the speed points offer, so
        // the builder takes every curve.
        inImage[r] = ImageTable(image, TableAddress(role));
        current[r] = BuildSparkTable(curves[r]).value();
        earlier[r] = BuildSparkTable(curves[r], TableRule::kEarlier).value();
    }
    verdict.earlierRule = std::none_of(kCurveRoles.begin(), kCurveRoles.end(), [&](CurveRole role) {
        const int r = static_cast<int>(role);
        return Same(inImage[r], current[r]) || !Same(inImage[r], earlier[r]);
    });
    const std::array<SparkTable, 3>& tables = verdict.earlierRule ? earlier : current;
    if (verdict.earlierRule) {
        verdict.findings.push_back(
            "проект сделан прежней версией мастера: в таблицах нули сразу под последней точкой каждой кривой, "
            "и искра приходит на такт раньше, чем предполагают метки. Откройте проект в мастере и нажмите "
            "«Готово»: новая папка получит исправленную прошивку");
    } else {
        for (const CurveRole role : kCurveRoles) {
            const int r = static_cast<int>(role);
            if (std::string finding = TableFinding(role, inImage[r], current[r]); !finding.empty())
                verdict.findings.push_back(std::move(finding));
        }
    }

    for (const CurveRun& run : sweep.curves) {
        const int r = static_cast<int>(run.role);
        const CurveTargets targets = TargetsOf(curves[r]);
        for (const SpeedRow& row : run.rows) {
            std::string first;
            int faulty = 0;
            for (const PassageRecord& p : row.passages) {
                const std::string fault = PassageFault(p, tables[r], verdict.earlierRule);
                if (fault.empty())
                    continue;
                if (first.empty())
                    first = fault;
                ++faulty;
            }
            if (faulty > 0)
                verdict.findings.push_back(platform::Format("%s, %i об/мин: %s (проходов с ошибкой: %i из %zu)",
                                                            CurveName(run.role), row.rpm, first.c_str(), faulty,
                                                            row.passages.size()));
            const TargetPoint* target = TargetAt(targets, row.rpm);
            if (!target)
                continue;
            if (const std::string fault = PointFault(row, *target, toleranceDegrees); !fault.empty()) {
                verdict.misses.push_back({run.role, row.rpm, row.advanceMean});
                verdict.findings.push_back(
                    platform::Format("%s, %i об/мин: %s", CurveName(run.role), row.rpm, fault.c_str()));
            }
        }
    }
    if (!sweep.fault.empty())
        verdict.findings.push_back("симулятор не смог выполнить прошивку: " + sweep.fault);
    if (sweep.cancelled)
        verdict.findings.push_back("развёртка прервана до конца");
    verdict.passed = verdict.findings.empty();
    return verdict;
}

std::string VerdictText(const Verdict& verdict, double toleranceDegrees, double sensorDelayUs)
{
    const std::string sensor =
        sensorDelayUs > 0 ? platform::Format("датчик с задержкой %.0f мкс", sensorDelayUs) : "датчик без задержки";
    if (verdict.passed)
        return platform::Format(
            "Прошивка выполняет выбранные кривые (%s): в каждой точке кривой УОЗ в среднем не дальше %.1f° "
            "от метки, где выбрано «нет» — искра при выходе элемента; таблицы совпадают с построенными по "
            "кривым; в каждом проходе одна искра на такте по таблице.\n",
            sensor.c_str(), toleranceDegrees);
    std::string text =
        platform::Format("Прошивка не выполняет выбранные кривые (%s, допуск %.1f° от метки в точках кривых):\n",
                         sensor.c_str(), toleranceDegrees);
    for (const std::string& finding : verdict.findings)
        text += "ОШИБКА: " + finding + "\n";
    return text;
}

}  // namespace bench
