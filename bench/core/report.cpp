#include "bench/core/report.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/core/decimal_text.h"
#include "platform/format.h"

using namespace project;

namespace bench {
namespace {

std::string Optional(const std::optional<double>& value, int decimals = 1)
{
    return value ? DecimalText(*value, decimals) : "";
}

std::string IndexText(const SpeedRow& row)
{
    if (row.indexLow < 0)
        return "—";
    return row.indexLow == row.indexHigh ? std::to_string(row.indexLow)
                                         : std::to_string(row.indexLow) + "-" + std::to_string(row.indexHigh);
}

std::string AdvanceText(const SpeedRow& row)
{
    if (!row.advanceMean)
        return "нет искры";
    if (*row.advanceHigh - *row.advanceLow < 0.05)
        return DecimalText(*row.advanceMean);
    return DecimalText(*row.advanceMean) + " (" + DecimalText(*row.advanceLow) + "…" + DecimalText(*row.advanceHigh) + ")";
}

std::optional<double> ErrorOf(const SpeedRow& row, const TargetPoint* target)
{
    if (!target || !target->degrees || !row.advanceMean)
        return std::nullopt;
    return *row.advanceMean - *target->degrees;
}

constexpr const char* kCsvCurveKeys[] = {"default", "curve1", "curve2"};

// The columns of the two forms, in the same order.
constexpr const char* kCsvHeadsC[] = {"curve",        "rpm",           "index_low",   "index_high",
                                      "target",       "advance_mean",  "advance_low", "advance_high",
                                      "error",        "dwell_ms",      "passages",    "without_spark",
                                      "extra_sparks", "fired_at_exit", "lost_ticks",  "watchdog_resets"};
constexpr const char* kCsvHeadsRussian[] = {"Характеристика",
                                            "Обороты, об/мин",
                                            "Индекс, от",
                                            "Индекс, до",
                                            "Метка, °",
                                            "УОЗ среднее, °",
                                            "УОЗ наименьший, °",
                                            "УОЗ наибольший, °",
                                            "Отклонение от метки, °",
                                            "Накопление, мс",
                                            "Проходов",
                                            "Без искры",
                                            "Лишних искр",
                                            "Искра при выходе элемента",
                                            "Потеряно тактов",
                                            "Сбросов сторожевым таймером"};

// The transient blocks' columns, in the same order in both forms; the last
// two are the jitter case's only.
constexpr const char* kTransientCsvHeadsC[] = {"case",       "curve",       "band_rpm",          "sparks",  "over_mean",
                                               "over_worst", "exit_sparks", "advance_deviation", "over_p99"};
constexpr const char* kTransientCsvHeadsRussian[] = {"Случай",
                                                     "Характеристика",
                                                     "Полоса, об/мин",
                                                     "Искр",
                                                     "Раньше установившейся кривой в среднем, °",
                                                     "Раньше установившейся кривой наибольшее, °",
                                                     "Искр при выходе элемента",
                                                     "СКО УОЗ, °",
                                                     "Раньше установившейся кривой, 99-й процентиль, °"};

// The text table of a case: band, sparks, mean and worst over-advance, exit
// sparks, and for the jitter case the spread and the 99th percentile.
constexpr std::array<const char*, 7> kTransientHeads = {"об/мин",     "искр",    "среднее", "худшее",
                                                        "при выходе", "СКО УОЗ", "99 %"};
constexpr std::array<std::size_t, 7> kTransientWidths = {7, 7, 9, 9, 12, 9, 8};

struct FunctionRow {
    FunctionKind kind;
    const char* name;
    const char* effect;  // what the bench sees when it acts
};

constexpr FunctionRow kFunctionRows[] = {
    {FunctionKind::EngineStop, "двигатель-стоп", "искры прекращаются"},
    {FunctionKind::WarmingSpark, "прогрев свечей", ""},
    {FunctionKind::Protect, "защита", "контроллер останавливается"},
    {FunctionKind::Overrun, "ограничение оборотов", "катушка перестаёт включаться"},
};

const FunctionRow& RowOf(FunctionKind kind)
{
    for (const FunctionRow& row : kFunctionRows)
        if (row.kind == kind)
            return row;
    return kFunctionRows[0];
}

}  // namespace

std::size_t TextWidth(const std::string& text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string PadLeft(const std::string& text, std::size_t width)
{
    const std::size_t letters = TextWidth(text);
    return std::string(width > letters ? width - letters : 0, ' ') + text;
}

const TargetPoint* TargetAt(const CurveTargets& targets, int rpm)
{
    for (const TargetPoint& target : targets)
        if (target.rpm == rpm)
            return &target;
    return nullptr;
}

std::array<std::string, 6> TableCells(const SpeedRow& row, const TargetPoint* target)
{
    return {std::to_string(row.rpm),        IndexText(row),          target ? target->label : "", AdvanceText(row),
            Optional(ErrorOf(row, target)), Optional(row.dwellMs, 2)};
}

std::string CurveTableText(const CurveRun& run, const CurveTargets& targets)
{
    constexpr std::array<std::size_t, 6> kWidths = {7, 9, 7, 22, 8, 16};
    auto line = [&](const auto& cells) {
        std::string text;
        for (std::size_t c = 0; c < cells.size(); ++c)
            text += PadLeft(cells[c], kWidths[c]);
        return text + "\n";
    };
    std::string text = std::string(CurveName(run.role)) + "\n" + line(kTableHeads);
    for (const SpeedRow& row : run.rows)
        text += line(TableCells(row, TargetAt(targets, row.rpm)));
    return text;
}

std::string TransientTableText(const SweepResult& sweep, const TransientFigures& figures)
{
    const TransientCase& c = sweep.cases[figures.caseIndex];
    const std::size_t columns = c.AtChosenPoints() ? kTransientHeads.size() : kTransientHeads.size() - 2;
    auto line = [columns](const auto& cells) {
        std::string text;
        for (std::size_t i = 0; i < columns; ++i)
            text += PadLeft(cells[i], kTransientWidths[i]);
        return text + "\n";
    };
    const std::string heading = platform::Format("%s: %s — опережение сверх установившейся кривой, °\n",
                                                 CurveName(figures.role), c.name.c_str());
    if (figures.bands.empty())
        return heading + "Искр нет.\n";
    std::string text = heading + line(kTransientHeads);
    for (const TransientBand& band : figures.bands)
        text += line(std::array<std::string, 7>{std::to_string(band.rpm), std::to_string(band.sparks),
                                                SignedText(band.meanOverAdvance), SignedText(band.worstOverAdvance),
                                                std::to_string(band.exitSparks), DecimalText(band.deviation, 2),
                                                SignedText(band.percentile99)});
    if (c.AtChosenPoints())
        return text;
    if (!figures.firstTwoWorst)
        return text + "Первые два прохода после начала изменения оборотов: искр нет.\n";
    return text + platform::Format(
                      "Первые два прохода после начала изменения оборотов (искр: %i): раньше установившейся кривой "
                      "не больше чем на %s°, при выходе элемента: %i.\n",
                      figures.firstTwo, SignedText(*figures.firstTwoWorst).c_str(), figures.firstTwoAtExit);
}

std::string FunctionsText(const SweepResult& sweep, const std::array<int, 2>& chosenRpm)
{
    std::string text;
    for (const FunctionRun& run : sweep.functions) {
        const FunctionRow& row = RowOf(run.line.kind);
        text += platform::Format("FUNC%i, %s", run.pin, row.name);
        if (run.line.limit > 0) {
            text += platform::Format(": предел %i тактов", run.line.limit);
            if (chosenRpm[run.pin - 1] > 0)
                text += platform::Format(" (в мастере %i об/мин)", chosenRpm[run.pin - 1]);
        }
        if (run.line.kind == FunctionKind::WarmingSpark)
            text += run.actsAtRpm ? platform::Format(": искры пропадают с %i об/мин", *run.actsAtRpm)
                                  : std::string(": при вращении двигателя не действует");
        else if (run.actsAtRpm)
            text += platform::Format(": %s с %i об/мин", row.effect, *run.actsAtRpm);
        else
            text += ": в развёртке не сработала";
        text += "\n";
    }
    return text;
}

std::optional<LabelOffset> OffsetFromLabels(const SweepResult& sweep, const RoleTargets& targets)
{
    LabelOffset offset;
    for (const CurveRun& run : sweep.curves) {
        for (const SpeedRow& row : run.rows) {
            const TargetPoint* target = TargetAt(targets[static_cast<int>(run.role)], row.rpm);
            const auto error = ErrorOf(row, target);
            if (!error || row.firedAtExit > 0)
                continue;
            offset.degrees += *error;
            offset.microseconds += *error / DegreesPerMicrosecond(row.rpm);
            ++offset.points;
        }
    }
    if (offset.points == 0)
        return std::nullopt;
    offset.degrees /= offset.points;
    offset.microseconds /= offset.points;
    return offset;
}

std::string OffsetText(const std::optional<LabelOffset>& offset)
{
    if (!offset)
        return "Отклонение от меток: нет точек с искрой по таблице.\n";
    return platform::Format(
        "Отклонение от меток в %i точках с искрой по таблице: в среднем %s° (%s мкс; "
        "плюс — искра раньше, чем по метке).\n",
        offset->points, SignedText(offset->degrees).c_str(), SignedText(offset->microseconds, 0).c_str());
}

std::string CsvCurveName(CsvForm form, CurveRole role)
{
    return form == CsvForm::Russian ? CurveName(role) : kCsvCurveKeys[static_cast<int>(role)];
}

std::string CsvNumber(CsvForm form, const std::optional<double>& value, int decimals)
{
    const std::string text = Optional(value, decimals);
    // A Russian spreadsheet reads "3,5" as a number.
    return form == CsvForm::Russian ? WithDecimalComma(text) : text;
}

std::string CsvLine(CsvForm form, const std::vector<std::string>& cells)
{
    const bool russian = form == CsvForm::Russian;
    const char* const splitters = russian ? ";,\t\"\r\n" : ",\"\r\n";
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            text += russian ? ';' : ',';
        const std::string& cell = cells[i];
        if (cell.find_first_of(splitters) == std::string::npos) {
            text += cell;
            continue;
        }
        text += '"';
        for (const char c : cell)
            text += c == '"' ? std::string("\"\"") : std::string(1, c);
        text += '"';
    }
    return text + "\n";
}

std::string SweepCsv(const SweepResult& sweep, const RoleTargets& targets, CsvForm form, const CsvContent& content)
{
    const bool russian = form == CsvForm::Russian;
    auto number = [form](const std::optional<double>& value, int decimals) { return CsvNumber(form, value, decimals); };
    auto line = [form](const std::vector<std::string>& cells) { return CsvLine(form, cells); };
    auto heads = [russian](const auto& russianHeads, const auto& cHeads) {
        return russian ? std::vector<std::string>(std::begin(russianHeads), std::end(russianHeads))
                       : std::vector<std::string>(std::begin(cHeads), std::end(cHeads));
    };
    auto curveName = [form](CurveRole role) { return CsvCurveName(form, role); };
    // What is said of the run as a whole, by its Russian name and its C key.
    struct Statement {
        const char* name;
        const char* key;
        std::string value;
    };
    std::vector<Statement> statements;
    if (!content.verdict.empty())
        statements.push_back({"Вердикт", "verdict", content.verdict});
    for (const std::string& comparison : content.comparison)
        statements.push_back({"Сравнение", "comparison", comparison});
    // The mark tells a spreadsheet that the text is UTF-8.
    std::string csv = russian ? "\xEF\xBB\xBF" : "";
    if (russian) {
        for (const auto& [name, value] : content.facts)
            csv += line({name, value});
        for (const Statement& statement : statements)
            csv += line({statement.name, statement.value});
        csv += "\n";
    }
    csv += line(heads(kCsvHeadsRussian, kCsvHeadsC));
    for (const CurveRun& run : sweep.curves) {
        const CurveTargets& curveTargets = targets[static_cast<int>(run.role)];
        for (const SpeedRow& row : run.rows) {
            const TargetPoint* target = TargetAt(curveTargets, row.rpm);
            std::string label = target && target->degrees ? number(target->degrees, 1) : std::string();
            if (russian && target && !target->degrees)
                label = target->label;  // "нет"
            csv += line({curveName(run.role), std::to_string(row.rpm), std::to_string(row.indexLow),
                         std::to_string(row.indexHigh), label, number(row.advanceMean, 2), number(row.advanceLow, 2),
                         number(row.advanceHigh, 2), number(ErrorOf(row, target), 2), number(row.dwellMs, 3),
                         std::to_string(row.passages.size() - static_cast<std::size_t>(row.settle)),
                         std::to_string(row.withoutSpark), std::to_string(row.extraSparks),
                         std::to_string(row.firedAtExit), std::to_string(row.lostTicks),
                         std::to_string(row.watchdogResets)});
        }
    }
    const std::vector<TransientFigures> figures = TransientFiguresOf(sweep);
    for (std::size_t c = 0; c < sweep.cases.size(); ++c) {
        const TransientCase& transientCase = sweep.cases[c];
        csv += '\n';
        csv += line(heads(kTransientCsvHeadsRussian, kTransientCsvHeadsC));
        for (const TransientFigures& curve : figures) {
            if (curve.caseIndex != c)
                continue;
            for (const TransientBand& band : curve.bands) {
                // The spread and its tail say something only where the speed holds.
                const bool jitter = transientCase.AtChosenPoints();
                csv += line({transientCase.name, curveName(curve.role), std::to_string(band.rpm),
                             std::to_string(band.sparks), number(band.meanOverAdvance, 2),
                             number(band.worstOverAdvance, 2), std::to_string(band.exitSparks),
                             number(jitter ? std::optional(band.deviation) : std::nullopt, 2),
                             number(jitter ? std::optional(band.percentile99) : std::nullopt, 2)});
            }
        }
    }
    csv += content.blocks;
    if (!russian && !statements.empty()) {
        csv += "\n" + line({"key", "value"});
        for (const Statement& statement : statements)
            csv += line({statement.key, statement.value});
    }
    return csv;
}

}  // namespace bench
