#include "project/source/source_writer.h"

#include <array>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/cp1251.h"
#include "platform/embedded_texts.h"
#include "platform/format.h"
#include "project/settings/version.h"
#include "project/source/settings_summary.h"

namespace project {

namespace {

// Banner comment lines are 99 characters wide.
constexpr std::size_t kBannerWidth = 99;

// "; Title -----" padded with hyphens to the banner width.
std::string Banner(std::string_view title)
{
    std::string line = "; " + std::string(title) + " ";
    const std::size_t width = platform::Cp1251Width(line).value_or(line.size());
    return line + std::string(width < kBannerWidth ? kBannerWidth - width : 0, '-') + "\r\n";
}

const std::string kRule = ";" + std::string(kBannerWidth - 1, '-') + "\r\n";

// A "#define" line of the generated part: the value starts in column 32, the
// comment's semicolon stands in column 40 (counted from 0).
std::string DefineLine(std::string_view name, std::string_view value, std::string_view comment)
{
    constexpr std::size_t kValueColumn = 32, kCommentColumn = 40;
    // A field that overruns its column still keeps one blank before the next.
    const auto padTo = [](std::string& line, std::size_t column) {
        line.append(line.size() < column ? column - line.size() : line.size() > column ? 1 : 0, ' ');
    };
    std::string line = "#define " + std::string(name);
    padTo(line, kValueColumn);
    line += value;
    padTo(line, kCommentColumn);
    return line + "; " + std::string(comment) + "\r\n";
}

// What each controller brings: its LIST and #define lines, its register
// definitions, the symbols of its configuration word and its RAM map.
struct Controller {
    const char* name;
    const char* listName;
    int registerText;
    const char* configuration;
    int ramText;
};

constexpr std::array<Controller, 2> kControllers = {{
    {"PIC16F84", "16f84", 215, "_CP_OFF & _WDT_ON & _PWRTE_ON & _XT_OSC", 218},
    {"PIC16F628", "16f628", 216,
     "_CP_OFF & _WDT_ON & _PWRTE_ON & _XT_OSC & _MCLRE_OFF & _LVP_OFF & _DATA_CP_OFF & _BODEN_OFF", 219},
}};

// The shutter symbol, by ModulatorType.
constexpr std::array<std::array<const char*, 2>, 2> kModulatorDefines = {{
    {"MODUL_CONFIG_METAL", "Конфигурация шторки-модулятора: МЕТАЛЛ"},
    {"MODUL_CONFIG_SPACE", "Конфигурация шторки-модулятора: ВЫРЕЗ"},
}};

// One build-symbol line of an additional function. In the name and the
// comment, %i stands for the pin number (1 or 2); the value may differ by pin.
struct FunctionDefine {
    const char* name;
    std::array<const char*, 2> value;
    const char* comment;
};

constexpr FunctionDefine kNoDefine = {nullptr, {"", ""}, nullptr};

// The lines of each FunctionCode; code 0 has none. The limits are timer counts
// of one element passage at the limit speed, in the assembler's decimal notation.
constexpr std::array<std::array<FunctionDefine, 2>, 10> kFunctionDefines = {{
    {kNoDefine, kNoDefine},
    {{{"FUNC%i_ENGINE_STOP", {"", ""}, "Дополнительная функция %i: ДВИГАТЕЛЬ-СТОП"}, kNoDefine}},
    {{{"FUNC%i_WARMING_SPARK", {"", ""}, "Дополнительная функция %i: ПРОГРЕВ СВЕЧЕЙ"},
      {"WARMING_COIL_TIME", {"0x32", "0x32"}, "Таймер включения катушки при прогреве свечей"}}},
    {{{"FUNC%i_PROTECT", {"", ""}, "Дополнительная функция %i: ЗАЩИТА"},
      {"FUNC%i_PROTECT_LIMIT", {".110", ".110"}, "Частота вращения вала для срабатывания защиты 1500об/мин"}}},
    {{{"FUNC%i_PROTECT", {"", ""}, "Дополнительная функция %i: ЗАЩИТА"},
      {"FUNC%i_PROTECT_LIMIT", {".83", ".83"}, "Частота вращения вала для срабатывания защиты 2000об/мин"}}},
    {{{"FUNC%i_OVERRUN", {"", ""}, "Дополнительная функция %i: ОГРАНИЧЕНИЕ ОБОРОТОВ"},
      {"FUNC%i_OVERRUN_LIMIT", {".55", ".55"}, "Частота вращения вала для ораничения оборотов 3000об/мин"}}},
    {{{"FUNC%i_OVERRUN", {"", ""}, "Дополнительная функция %i: ОГРАНИЧЕНИЕ ОБОРОТОВ"},
      {"FUNC%i_OVERRUN_LIMIT", {".47", ".47"}, "Частота вращения вала для ораничения оборотов 3500об/мин"}}},
    {{{"FUNC%i_OVERRUN", {"", ""}, "Дополнительная функция %i: ОГРАНИЧЕНИЕ ОБОРОТОВ"},
      {"FUNC%i_OVERRUN_LIMIT", {".41", ".41"}, "Частота вращения вала для ораничения оборотов 4000об/мин"}}},
    {{{"FUNC%i_OVERRUN", {"", ""}, "Дополнительная функция %i: ОГРАНИЧЕНИЕ ОБОРОТОВ"},
      {"FUNC%i_OVERRUN_LIMIT", {".33", ".33"}, "Частота вращения вала для ораничения оборотов 5000об/мин"}}},
    {{{"FUNC%i_OVERRUN", {"", ""}, "Дополнительная функция %i: ОГРАНИЧЕНИЕ ОБОРОТОВ"},
      {"FUNC%i_OVERRUN_LIMIT", {".28", ".27"}, "Частота вращения вала для ораничения оборотов 6000об/мин"}}},
}};

// The three timing tables, in the order they stand in program memory.
struct TableBlock {
    const char* description;
    std::uint32_t address;
    const char* label;
    const CurveState* WizardCurves::*curve;
};

constexpr std::array<TableBlock, 3> kTableBlocks = {{
    {"Характеристика УОЗ 1. Выбирается при SELECT1 = 0 и SELECT2 = 1.", kTable1Address, "Table1",
     &WizardCurves::curve1},
    {"Характеристика УОЗ 2. Выбирается при SELECT1 = X (не имеет значения) и SELECT2 = 0.", kTable2Address, "Table2",
     &WizardCurves::curve2},
    {"Характеристика УОЗ по умолчанию. Выбирается при SELECT1 = 1 и SELECT2 = 1.", kTableDefaultAddress, "TableDefault",
     &WizardCurves::curveDefault},
}};

// The source as a sequence of literal UTF-8 text and firmware texts by number,
// so that building the text and writing the file share one order.
using Piece = std::variant<std::string, int>;

struct Plan {
    std::vector<Piece> pieces;
    bool complete = true;

    void Add(std::string text) { pieces.emplace_back(std::move(text)); }
    void AddTemplate(int number) { pieces.emplace_back(number); }
};

template <typename T, std::size_t N>
const T* Lookup(const std::array<T, N>& table, long long index)
{
    return index >= 0 && static_cast<unsigned long long>(index) < N ? &table[index] : nullptr;
}

void AddController(Plan& plan, const Controller* controller)
{
    if (controller == nullptr) {
        plan.complete = false;
        return;
    }
    plan.Add(platform::Format("    LIST    p=%s\r\n\r\n#define %s\r\n\r\n\r\n\r\n\r\n", controller->listName,
                              controller->name));
    plan.AddTemplate(controller->registerText);
    plan.Add("\r\n\r\n\r\n\r\n" + Banner("Конфигурация") + "\r\n    __CONFIG    " + controller->configuration +
             "\r\n\r\n\r\n\r\n\r\n");
}

void AddParameters(Plan& plan, const WizardSettings& settings)
{
    std::string text = Banner("Параметры") + "\r\n";
    text += DefineLine("TMR_VALUE", "0xCE", "Квантование таймера 60 мкс");
    text += DefineLine("COIL_OFF_VALUE", "0x60", "Отключение катушки через 4 секунды");
    if (const auto* modulator = Lookup(kModulatorDefines, settings.ModulatorType))
        text += DefineLine((*modulator)[0], "", (*modulator)[1]);
    else
        plan.complete = false;

    const std::array<std::int32_t, 2> functions = {settings.Function1, settings.Function2};
    for (int pin = 1; pin <= 2; ++pin) {
        const auto* defines = Lookup(kFunctionDefines, functions[pin - 1]);
        if (defines == nullptr) {
            plan.complete = false;
            continue;
        }
        for (const FunctionDefine& define : *defines)
            if (define.name != nullptr)
                text += DefineLine(platform::Format(define.name, pin), define.value[pin - 1],
                                   platform::Format(define.comment, pin));
    }
    plan.Add(text + "\r\n\r\n\r\n\r\n");
}

void AddTables(Plan& plan, const WizardCurves& curves)
{
    for (std::size_t i = 0; i < kTableBlocks.size(); ++i) {
        const TableBlock& block = kTableBlocks[i];
        std::string text = "\r\n\r\n\r\n\r\n" + Banner(platform::Format("Таблица %zu", i + 1)) + ";\r\n; " +
                           block.description + "\r\n" + kRule +
                           platform::Format("\r\n    ORG\t0x%.4X\r\n\r\n", block.address) + block.label +
                           ";\r\n\r\n    addwf   PCL,F               ; Вычисляемый переход\r\n\r\n";
        const CurveState* curve = curves.*block.curve;
        if (curve != nullptr && !curve->m_strTable.empty())
            text += curve->m_strTable;
        else
            plan.complete = false;
        plan.Add(std::move(text));
    }
}

Plan PlanIgnitionSource(const WizardSettings& settings, const WizardCurves& curves, const std::tm& localTime,
                        CurveNaming naming)
{
    Plan plan;
    const Controller* controller = Lookup(kControllers, settings.McuType);
    plan.Add(SourceHeader(localTime) + SummaryComment(BuildSettingsSummary(settings, curves, naming)) +
             "\r\n\r\n\r\n\r\n" + Banner("Контроллер") + "\r\n");
    AddController(plan, controller);
    AddParameters(plan, settings);
    plan.AddTemplate(217);
    if (controller != nullptr)
        plan.AddTemplate(controller->ramText);
    plan.AddTemplate(220);
    AddTables(plan, curves);
    plan.Add("\r\n\r\n\r\n" + std::string(kSourceLastLine));
    return plan;
}

// Converts UTF-8 text to cp1251 and writes it; false if either fails.
bool WriteText(platform::OutputFile& file, std::string_view utf8)
{
    const platform::Cp1251Result converted = platform::Utf8ToCp1251(utf8);
    return converted.ok && file.Write(converted.bytes);
}

}  // namespace

std::string SourceHeader(const std::tm& t)
{
    return kRule + platform::Format(
                       ";\r\n; Файл: ignition.asm\r\n;\r\n; Версия: %s\r\n;\r\n"
                       "; Дата: %.2i.%.2i.%.4i, %.2i:%.2i:%.2i\r\n;\r\n"
                       "; Описание: Программа управления электронным зажиганием.\r\n"
                       ";           Файл создан программой Flintara.\r\n;\r\n; Конфигурация: \r\n",
                       kVersion, t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
}

std::string SummaryComment(const std::string& summary)
{
    const std::string indent(kSummaryCommentIndent);
    std::string text = indent;
    for (char c : summary)
        text += c == '\n' ? "\r\n" + indent : std::string(1, c);
    return text + "\r\n" + kRule;
}

IgnitionSource BuildIgnitionSource(const WizardSettings& settings, const WizardCurves& curves, const std::tm& localTime,
                                   CurveNaming naming)
{
    const Plan plan = PlanIgnitionSource(settings, curves, localTime, naming);
    IgnitionSource source{{}, plan.complete};
    for (const Piece& piece : plan.pieces) {
        if (const auto* text = std::get_if<std::string>(&piece)) {
            source.text += *text;
        } else if (const auto found = platform::FindEmbeddedText(std::get<int>(piece))) {
            source.text += *found;
        } else {
            source.complete = false;
        }
    }
    return source;
}

bool WriteTemplate(platform::OutputFile& file, int number)
{
    const auto text = platform::FindEmbeddedText(number);
    return text && WriteText(file, *text);
}

int WriteIgnitionSource(const std::string& path, const WizardSettings& settings, const WizardCurves& curves,
                        const std::tm& localTime)
{
    platform::OutputFile file;
    if (!file.Open(path))
        return 0;
    return WriteIgnitionSource(file, settings, curves, localTime);
}

int WriteIgnitionSource(platform::OutputFile& file, const WizardSettings& settings, const WizardCurves& curves,
                        const std::tm& localTime)
{
    const Plan plan = PlanIgnitionSource(settings, curves, localTime, CurveNaming::kOwnCurve);
    bool ok = plan.complete;
    for (const Piece& piece : plan.pieces) {
        if (const auto* text = std::get_if<std::string>(&piece))
            ok = WriteText(file, *text) && ok;
        else
            ok = WriteTemplate(file, std::get<int>(piece)) && ok;
    }
    ok = file.Close() && ok;
    return ok ? 1 : 0;
}

}  // namespace project
