#include "project/source/earlier_source.h"

#include <array>
#include <string_view>

#include "project/curves/table_builder.h"
#include "project/source/source_writer.h"

namespace project {
namespace {

// One change from the body written now back to the earlier one: text found
// exactly once, and what stood in its place.
struct BodyChange {
    std::string_view now;
    std::string_view earlier;
};

// In order: each applies to the text the ones before it left.
constexpr std::array<BodyChange, 6> kEarlierBody = {{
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
}};

}  // namespace

std::optional<std::string> BuildEarlierIgnitionSource(const ProjectChoices& choices, const std::tm& localTime)
{
    ProjectChoices earlier = choices;
    for (CurveState* curve : {&earlier.curveDefault, &earlier.curve1, &earlier.curve2}) {
        const std::optional<SparkTable> table = BuildSparkTable(curve->m_nAngleIndex, TableRule::kEarlier);
        if (!table)
            return std::nullopt;
        curve->m_strTable = FormatTableText(*table);
    }
    IgnitionSource source =
        BuildIgnitionSource(earlier.settings, {&earlier.curveDefault, &earlier.curve1, &earlier.curve2}, localTime);
    if (!source.complete)
        return std::nullopt;
    for (const BodyChange& change : kEarlierBody) {
        const std::size_t at = source.text.find(change.now);
        if (at == std::string::npos || source.text.find(change.now, at + 1) != std::string::npos)
            return std::nullopt;
        source.text.replace(at, change.now.size(), change.earlier);
    }
    return std::move(source.text);
}

}  // namespace project
