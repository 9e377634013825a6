#include "project/source/firmware_versions.h"

#include <string_view>
#include <vector>

#include "platform/embedded_texts.h"
#include "project/source/source_writer.h"

namespace project {
namespace {

// One change from a version's source back to the version before it: text
// found exactly once, and what stood in its place.
struct BodyChange {
    std::string_view now;
    std::string_view earlier;
};

// The firmware body before the spark prediction, kept whole as it was released.
constexpr int kBodyText = 220, kMeasuredCountBodyText = 320;

// Before the prediction the memory maps had no PredictedCnt, no Threshold
// and no COIL_HOLD_FLAGS.
constexpr BodyChange kMeasuredCountRam[] = {
    {"PredictedCnt            EQU 0x21        ; Предсказанная длительность следующего прохода\r\n"
     "Threshold               EQU 0x22        ; Порог прироста длительности прохода\r\n",
     ""},
    {"PredictedCnt            EQU 0x31        ; Предсказанная длительность следующего прохода\r\n"
     "Threshold               EQU 0x32        ; Порог прироста длительности прохода\r\n",
     ""},
    {"#define COIL_HOLD_FLAGS     0x3C        ; bCoilOff, bEngineStop, bOverrun1, bOverrun2: катушка не "
     "включается\r\n",
     ""},
};

// In order: each applies to the text the ones before it left.
constexpr BodyChange kFirstBody[] = {
    // The timer was reloaded with its start value, so that the time the
    // interrupt took to start was added to every tick.
    {"    ; Перезапуск таймера на следующий тик. TMR0 уже отсчитал такты от переполнения\r\n"
     "    ; (вход в прерывание и пять команд), и прибавление их сохраняет: тик не зависит от\r\n"
     "    ; задержки входа в прерывание - 57 отсчетов до переполнения, такт записи и два такта\r\n"
     "    ; удержания счета после нее, всего 60 тактов.\r\n"
     "    movlw   TMR_VALUE-.7\r\n"
     "    addwf   TMR0,F\r\n",
     "    movlw   TMR_VALUE           ; перезапуск таймера на следующий тик\r\n"
     "    movwf   TMR0\r\n"},
    {";   SparkTime     - момент искры: на тике SparkTime + 1 от входа элемента, 0 - при выходе;\r\n",
     ";   SparkTime     - момент искры в тиках от входа элемента, 0 - искра при выходе;\r\n"},
    // The tick was counted before the spark value was compared with the count.
    {"    ; Момент искры сравнивается со счетом до его увеличения: искра приходит на тик\r\n"
     "    ; позже, чем SectorCnt становится равен SparkTime. Так от физического входа\r\n"
     "    ; элемента до искры проходит столько же, сколько предполагают метки углов.\r\n",
     "    incf    SectorCnt,F\r\n"
     "    movlw   .239\r\n"
     "    xorwf   SectorCnt,W         ; счетчик дошел до 239?\r\n"
     "    btfsc   STATUS,Z\r\n"
     "    bsf     bOverflow           ; да: дальше не считать\r\n"},
    {"    goto    _CountTick          ; да:", "    goto    _ExitInterrupt      ; да:"},
    {"    btfss   STATUS,Z\r\n    goto    _CountTick\r\n", "    btfss   STATUS,Z\r\n    goto    _ExitInterrupt\r\n"},
    {"_CountTick\r\n"
     "    incf    SectorCnt,F\r\n"
     "    movlw   .239\r\n"
     "    xorwf   SectorCnt,W         ; счетчик дошел до 239?\r\n"
     "    btfsc   STATUS,Z\r\n"
     "    bsf     bOverflow           ; да: дальше не считать\r\n",
     ""},
};

// Applies the changes that lead from a source of the version after `version`
// to one of `version`; false when a changed text is not found exactly once.
bool StepBack(std::string& text, FirmwareVersion version)
{
    std::vector<BodyChange> changes;
    if (version == FirmwareVersion::kMeasuredCount) {
        const auto now = platform::FindEmbeddedText(kBodyText);
        const auto then = platform::FindEmbeddedText(kMeasuredCountBodyText);
        if (!now || !then)
            return false;
        changes.push_back({*now, *then});
        // A memory map that is not in this source (the other chip's) is not looked for.
        for (const BodyChange& change : kMeasuredCountRam)
            if (text.find(change.now) != std::string::npos)
                changes.push_back(change);
    } else if (version == FirmwareVersion::kFirst) {
        changes.assign(std::begin(kFirstBody), std::end(kFirstBody));
    }
    for (const BodyChange& change : changes) {
        const std::size_t at = text.find(change.now);
        if (at == std::string::npos || text.find(change.now, at + 1) != std::string::npos)
            return false;
        text.replace(at, change.now.size(), change.earlier);
    }
    return true;
}

}  // namespace

TableRule TableRuleOf(FirmwareVersion version)
{
    return version == FirmwareVersion::kFirst ? TableRule::kEarlier : TableRule::kCurrent;
}

int SparkTicksAfterValue(FirmwareVersion version)
{
    return version == FirmwareVersion::kFirst ? 0 : 1;
}

int SparkValue(const SparkTable& table, int count, int lastCount, FirmwareVersion version)
{
    constexpr int kLastEntry = kSparkTableSize - 1;
    const int measured = table[count];
    if (version != FirmwareVersion::kPredictedCount || lastCount == 0 || count <= lastCount)
        return measured;
    // The growth beyond one tick, doubled (and one added) beyond a sixteenth
    // of the count and doubled again beyond three sixteenths and one; a
    // growth of 64 ticks or more says the shaft is all but stopping.
    const int growth = count - lastCount - 1, sixteenth = count / 16;
    int predicted = growth;
    if (growth > sixteenth)
        predicted = 2 * growth + 1;
    if (growth > 3 * sixteenth + 1)
        predicted = 2 * predicted;
    const bool stopping = growth >= 64 || predicted >= kLastEntry - count;
    const int index = stopping ? kLastEntry : count + predicted;
    // 0 fires at the element's exit, later than any timed spark.
    auto lateness = [](int value) { return (value + 0xFF) & 0xFF; };
    return lateness(table[index]) > lateness(measured) ? table[index] : measured;
}

std::optional<std::string> BuildReleaseSource(const ProjectChoices& choices, const std::tm& localTime,
                                              const WizardRelease& release)
{
    ProjectChoices written = choices;
    for (CurveState* curve : {&written.curveDefault, &written.curve1, &written.curve2}) {
        const std::optional<SparkTable> table = BuildSparkTable(curve->m_nAngleIndex, TableRuleOf(release.firmware));
        if (!table)
            return std::nullopt;
        curve->m_strTable = FormatTableText(*table);
    }
    IgnitionSource source = BuildIgnitionSource(
        written.settings, {&written.curveDefault, &written.curve1, &written.curve2}, localTime, release.naming);
    if (!source.complete)
        return std::nullopt;
    // From the newest version back to the one asked for, a step at a time.
    for (std::size_t step = 1; step < kFirmwareVersions.size() && kFirmwareVersions[step - 1] != release.firmware;
         ++step)
        if (!StepBack(source.text, kFirmwareVersions[step]))
            return std::nullopt;
    return std::move(source.text);
}

std::optional<std::string> BuildVersionSource(const ProjectChoices& choices, const std::tm& localTime,
                                              FirmwareVersion version)
{
    for (const WizardRelease& release : kWizardReleases)
        if (release.firmware == version)
            return BuildReleaseSource(choices, localTime, release);
    return std::nullopt;
}

}  // namespace project
