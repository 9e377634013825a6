#include "bench/core/judge.h"

#include <algorithm>
#include <cmath>

#include "bench/core/report.h"
#include "bench/core/transient_figures.h"
#include "bench/core/decimal_text.h"
#include "platform/format.h"
#include "project/image_check.h"
#include "project/project_folder.h"
#include "project/source/source_writer.h"

using namespace project;

namespace bench {
namespace {

constexpr int kCountLimit = 239;  // the firmware stops counting a passage here
constexpr std::uint16_t kRetlwMask = 0x3F00;

using ImageEntries = std::array<std::optional<int>, kSparkTableSize>;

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
std::string PassageFault(const PassageRecord& p, const SparkTable& table, FirmwareVersion version)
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
    const long expected = ExpectedSparkTick(p, table, version);
    if (p.sparkTicks.front() == expected)
        return {};
    return platform::Format("искра на %li-м такте после входа, по таблице на %li-м (индекс %i, значение %i)",
                            p.sparkTicks.front() - p.entryTick, expected - p.entryTick, p.index, table[p.index]);
}

std::string Degrees(double value)
{
    return DecimalText(value) + "°";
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
    return platform::Format("метка %s, получено %s — отклонение %s° больше допуска %.1f°", label.c_str(),
                            realised.c_str(), SignedText(difference).c_str(), tolerance);
}

}  // namespace

ImageEntries ImageTable(const picsim::ProgramWords& image, std::uint32_t address)
{
    ImageEntries entries;
    for (int i = 0; i < kSparkTableSize; ++i) {
        const auto word = image.find(TableEntryAddress(address, i));
        if (word != image.end() && (word->second & kRetlwMask) == kRetlw)
            entries[i] = word->second & 0xFF;
    }
    return entries;
}

long ExpectedSparkTick(const PassageRecord& p, const SparkTable& table, FirmwareVersion version)
{
    const bool known = p.index >= 0 && p.index < kSparkTableSize;
    const int value = known ? SparkValue(table, p.index, std::clamp(p.previousIndex, 0, kCountLimit), version) : 0;
    const long count = std::min<long>(p.exitTick - p.entryTick - 1, kCountLimit);
    const long tick = value + SparkTicksAfterValue(version);
    return value != 0 && tick <= count ? p.entryTick + tick : p.exitTick;
}

namespace {

// The passages of a run that went wrong: the first fault and how many.
struct PassageFaults {
    std::string first;
    int faulty = 0;
    std::size_t passages = 0;

    void Add(const std::vector<PassageRecord>& records, const SparkTable& table, FirmwareVersion version)
    {
        for (const PassageRecord& p : records) {
            ++passages;
            const std::string fault = PassageFault(p, table, version);
            if (fault.empty())
                continue;
            if (first.empty())
                first = fault;
            ++faulty;
        }
    }
    std::string Finding(const std::string& where) const
    {
        return faulty == 0 ? std::string()
                           : platform::Format("%s: %s (проходов с ошибкой: %i из %zu)", where.c_str(), first.c_str(),
                                              faulty, passages);
    }
};

// What the transient cases found on each curve: a fault where a band's mean
// over-advance exceeds the tolerance, named by the worst band; a note where
// a ramp moved sparks to the element's exit.
void JudgeTransients(const SweepResult& sweep, double tolerance, Verdict& verdict)
{
    const double spacing = sweep.settings.engine.PassageDegrees();
    for (const TransientFigures& figures : TransientFiguresOf(sweep)) {
        const std::string where = platform::Format("%s: %s, %.0f°", CurveName(figures.role),
                                                   sweep.cases[figures.caseIndex].name.c_str(), spacing);
        const int over =
            static_cast<int>(std::count_if(figures.bands.begin(), figures.bands.end(),
                                           [&](const TransientBand& b) { return b.Beyond(tolerance); }));
        if (over > 0) {
            const TransientBand& worst = *figures.WorstBand();
            verdict.findings.push_back(platform::Format(
                "%s: %s° при %i об/мин — в среднем раньше установившейся кривой больше допуска %.1f° "
                "(полос скорости с превышением: %i)",
                where.c_str(), SignedText(worst.meanOverAdvance).c_str(), worst.rpm, tolerance, over));
        }
        int exits = 0, sparks = 0;
        for (const TransientBand& band : figures.bands)
            exits += band.exitSparks, sparks += band.sparks;
        if (exits > 0)
            verdict.notes.push_back(platform::Format(
                "%s: искра при выходе элемента в %i из %i проходов там, где установившаяся кривая даёт искру "
                "по таблице (искра позже — безопасная сторона)",
                where.c_str(), exits, sparks));
    }
}

}  // namespace

Verdict Judge(const picsim::ProgramWords& image, const RoleCurves& curves, const SweepResult& sweep,
              const Tolerances& tolerances, FirmwareVersion version)
{
    Verdict verdict;
    verdict.version = version;
    // An image for the other controller runs as nonsense on this one: that
    // alone is said, every other finding would follow from it.
    const std::int32_t mcuType = sweep.chip == picsim::Chip::Pic16F84 ? 0 : 1;
    const auto config = image.find(picsim::kConfigWordAddress);
    const std::string configDifference =
        config == image.end() ? std::string("слова конфигурации нет") : ConfigWordDifference(config->second, mcuType);
    if (!configDifference.empty()) {
        verdict.findings.push_back(platform::Format("слово конфигурации в %s не то, что задаёт %s: %s", kImageFileName,
                                                    kSourceFileName, configDifference.c_str()));
        if (config != image.end() && config->second == kConfigWords[1 - mcuType])
            return verdict;
    }
    std::array<SparkTable, 3> tables;
    for (const CurveRole role : kCurveRoles) {
        const int r = static_cast<int>(role);
        // The reader accepted only options that the speed points offer, so
        // the builder takes every curve.
        tables[r] = BuildSparkTable(curves[r], TableRuleOf(version)).value();
        if (std::string finding = TableFinding(role, ImageTable(image, TableAddress(role)), tables[r]);
            !finding.empty()) {
            verdict.findings.push_back(std::move(finding));
            verdict.tableDiffers[r] = true;
        }
    }
    if (version == FirmwareVersion::kFirst)
        verdict.findings.push_back(
            "проект сделан первой версией мастера: в таблицах нули сразу под последней точкой каждой кривой, "
            "и искра приходит на такт раньше, чем предполагают метки. Откройте проект в мастере и нажмите "
            "«Готово»: новая папка получит исправленную прошивку");
    if (version == FirmwareVersion::kMeasuredCount)
        verdict.notes.push_back(
            "проект сделан версией мастера до предсказания замедления: при замедлении вала эта прошивка берёт "
            "момент искры по прошлому, более короткому проходу, и искра приходит раньше кривой. Откройте проект "
            "в мастере и нажмите «Готово»: новая папка получит прошивку, которая это учитывает");

    for (const CurveRun& run : sweep.curves) {
        const int r = static_cast<int>(run.role);
        const CurveTargets targets = TargetsOf(curves[r]);
        for (const SpeedRow& row : run.rows) {
            PassageFaults faults;
            faults.Add(row.passages, tables[r], version);
            if (std::string finding = faults.Finding(platform::Format("%s, %i об/мин", CurveName(run.role), row.rpm));
                !finding.empty())
                verdict.findings.push_back(std::move(finding));
            const TargetPoint* target = TargetAt(targets, row.rpm);
            if (!target)
                continue;
            if (const std::string fault = PointFault(row, *target, tolerances.degrees); !fault.empty()) {
                verdict.misses.push_back({run.role, row.rpm, row.advanceMean});
                verdict.findings.push_back(
                    platform::Format("%s, %i об/мин: %s", CurveName(run.role), row.rpm, fault.c_str()));
            }
        }
    }
    for (const TransientRun& transient : sweep.transients) {
        PassageFaults faults;
        for (const std::vector<PassageRecord>& records : transient.runs)
            faults.Add(records, tables[static_cast<int>(transient.role)], version);
        if (std::string finding = faults.Finding(
                platform::Format("%s, %s", CurveName(transient.role), sweep.cases[transient.caseIndex].name.c_str()));
            !finding.empty())
            verdict.findings.push_back(std::move(finding));
    }
    JudgeTransients(sweep, tolerances.transientDegrees, verdict);
    if (!sweep.fault.empty())
        verdict.findings.push_back("симулятор не смог выполнить прошивку: " + sweep.fault);
    if (sweep.cancelled)
        verdict.findings.push_back("развёртка прервана до конца");
    verdict.passed = verdict.findings.empty();
    return verdict;
}

std::string VerdictText(const Verdict& verdict, const Tolerances& tolerances, double sensorDelayUs)
{
    const std::string sensor =
        sensorDelayUs > 0 ? platform::Format("датчик с задержкой %.0f мкс", sensorDelayUs) : "датчик без задержки";
    std::string text;
    if (verdict.passed)
        text = platform::Format(
            "Прошивка выполняет выбранные кривые (%s): в каждой точке кривой УОЗ в среднем не дальше %.1f° "
            "от метки, где выбрано «нет» — искра при выходе элемента; при изменении оборотов искра в среднем "
            "не раньше установившейся кривой больше чем на %.1f°; таблицы совпадают с построенными по "
            "кривым; в каждом проходе одна искра на такте по таблице.\n",
            sensor.c_str(), tolerances.degrees, tolerances.transientDegrees);
    else
        text = platform::Format(
            "Прошивка не выполняет выбранные кривые (%s, допуск %.1f° от метки в точках кривых, %.1f° при "
            "изменении оборотов):\n",
            sensor.c_str(), tolerances.degrees, tolerances.transientDegrees);
    for (const std::string& finding : verdict.findings)
        text += "ОШИБКА: " + finding + "\n";
    for (const std::string& note : verdict.notes)
        text += "ЗАМЕЧАНИЕ: " + note + "\n";
    return text;
}

}  // namespace bench
