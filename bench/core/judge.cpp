#include "bench/core/judge.h"

#include <algorithm>

#include "platform/format.h"
#include "wizard/generator/project_generator.h"

namespace bench {
namespace {

constexpr int kCountLimit = 239;  // the firmware stops counting a passage here
constexpr std::uint16_t kRetlw = 0x3400, kRetlwMask = 0x3F00;

std::string TableFinding(CurveRole role, const std::array<std::optional<int>, kSparkTableSize>& inImage,
                         const SparkTable& rebuilt)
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
std::string PassageFault(const PassageRecord& p, const SparkTable& table)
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
    const long expected = ExpectedSparkTick(p, table);
    if (p.sparkTicks.front() == expected)
        return {};
    return platform::Format("искра на %li-м такте после входа, по таблице на %li-м (индекс %i, значение %i)",
                            p.sparkTicks.front() - p.entryTick, expected - p.entryTick, p.index, table[p.index]);
}

}  // namespace

std::array<std::optional<int>, kSparkTableSize> ImageTable(const picsim::ProgramWords& image, std::uint32_t address)
{
    std::array<std::optional<int>, kSparkTableSize> entries;
    for (int i = 0; i < kSparkTableSize; ++i) {
        const auto word = image.find(address + 1 + static_cast<std::uint32_t>(i));
        if (word != image.end() && (word->second & kRetlwMask) == kRetlw)
            entries[i] = word->second & 0xFF;
    }
    return entries;
}

long ExpectedSparkTick(const PassageRecord& p, const SparkTable& table)
{
    const int value = p.index >= 0 && p.index < kSparkTableSize ? table[p.index] : 0;
    const long count = std::min<long>(p.exitTick - p.entryTick - 1, kCountLimit);
    return value != 0 && value <= count ? p.entryTick + value : p.exitTick;
}

Verdict Judge(const picsim::ProgramWords& image, const RoleTables& rebuilt, const SweepResult& sweep)
{
    Verdict verdict;
    for (const CurveRole role : kCurveRoles) {
        const std::string finding =
            TableFinding(role, ImageTable(image, TableAddress(role)), rebuilt[static_cast<int>(role)]);
        if (!finding.empty())
            verdict.findings.push_back(finding);
    }
    for (const CurveRun& run : sweep.curves) {
        const SparkTable& table = rebuilt[static_cast<int>(run.role)];
        for (const SpeedRow& row : run.rows) {
            std::string first;
            int faulty = 0;
            for (const PassageRecord& p : row.passages) {
                const std::string fault = PassageFault(p, table);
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
        }
    }
    if (!sweep.fault.empty())
        verdict.findings.push_back("симулятор не смог выполнить прошивку: " + sweep.fault);
    if (sweep.cancelled)
        verdict.findings.push_back("развёртка прервана до конца");
    verdict.passed = verdict.findings.empty();
    return verdict;
}

}  // namespace bench
