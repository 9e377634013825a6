#include "bench/core/report.h"

#include <charconv>
#include <cmath>

#include "platform/format.h"

namespace bench {
namespace {

// A number with one decimal and a point, independent of the C locale.
std::string Decimal(double value, int decimals = 1) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    return std::string(buffer, end);
}

std::string Optional(const std::optional<double>& value, int decimals = 1) {
    return value ? Decimal(*value, decimals) : "";
}

std::string Pad(const std::string& text, std::size_t width) {
    std::size_t letters = 0;  // UTF-8: count characters, not bytes
    for (const char c : text) letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return std::string(width > letters ? width - letters : 0, ' ') + text;
}

std::string IndexText(const SpeedRow& row) {
    if (row.indexLow < 0) return "—";
    return row.indexLow == row.indexHigh ? std::to_string(row.indexLow)
                                         : std::to_string(row.indexLow) + "-" + std::to_string(row.indexHigh);
}

std::string AdvanceText(const SpeedRow& row) {
    if (!row.advanceMean) return "нет искры";
    if (*row.advanceHigh - *row.advanceLow < 0.05) return Decimal(*row.advanceMean);
    return Decimal(*row.advanceMean) + " (" + Decimal(*row.advanceLow) + "…" + Decimal(*row.advanceHigh) + ")";
}

std::optional<double> ErrorOf(const SpeedRow& row, const TargetPoint* target) {
    if (!target || !target->degrees || !row.advanceMean) return std::nullopt;
    return *row.advanceMean - *target->degrees;
}

constexpr const char* kCsvCurveKeys[] = {"default", "curve1", "curve2"};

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

const FunctionRow& RowOf(FunctionKind kind) {
    for (const FunctionRow& row : kFunctionRows)
        if (row.kind == kind) return row;
    return kFunctionRows[0];
}

} // namespace

const TargetPoint* TargetAt(const CurveTargets& targets, int rpm) {
    for (const TargetPoint& target : targets)
        if (target.rpm == rpm) return &target;
    return nullptr;
}

std::string CurveTableText(const CurveRun& run, const CurveTargets& targets) {
    std::string text = std::string(CurveName(run.role)) + "\n";
    text += Pad("об/мин", 7) + Pad("индекс", 9) + Pad("цель", 7) + Pad("УОЗ, °", 22) + Pad("ошибка", 8) +
            Pad("накопление, мс", 16) + "\n";
    for (const SpeedRow& row : run.rows) {
        const TargetPoint* target = TargetAt(targets, row.rpm);
        text += Pad(std::to_string(row.rpm), 7) + Pad(IndexText(row), 9) + Pad(target ? target->label : "", 7) +
                Pad(AdvanceText(row), 22) + Pad(Optional(ErrorOf(row, target)), 8) +
                Pad(Optional(row.dwellMs, 2), 16) + "\n";
    }
    return text;
}

std::string FunctionsText(const SweepResult& sweep, const std::array<int, 2>& chosenRpm) {
    std::string text;
    for (const FunctionRun& run : sweep.functions) {
        const FunctionRow& row = RowOf(run.line.kind);
        text += platform::Format("FUNC%i, %s", run.pin, row.name);
        if (run.line.limit > 0) {
            text += platform::Format(": предел %i тактов", run.line.limit);
            if (chosenRpm[run.pin - 1] > 0) text += platform::Format(" (в мастере %i об/мин)", chosenRpm[run.pin - 1]);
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

std::string SweepCsv(const SweepResult& sweep, const RoleTargets& targets) {
    std::string csv = "curve,rpm,index_low,index_high,target,advance_mean,advance_low,advance_high,error,dwell_ms,"
                      "passages,without_spark,extra_sparks\n";
    for (const CurveRun& run : sweep.curves) {
        const CurveTargets& curveTargets = targets[static_cast<int>(run.role)];
        for (const SpeedRow& row : run.rows) {
            const TargetPoint* target = TargetAt(curveTargets, row.rpm);
            csv += platform::Format("%s,%i,%i,%i,", kCsvCurveKeys[static_cast<int>(run.role)], row.rpm, row.indexLow,
                                    row.indexHigh);
            csv += (target && target->degrees ? Decimal(*target->degrees) : std::string()) + ",";
            csv += Optional(row.advanceMean, 2) + "," + Optional(row.advanceLow, 2) + "," + Optional(row.advanceHigh, 2) +
                   "," + Optional(ErrorOf(row, target), 2) + "," + Optional(row.dwellMs, 3) + ",";
            csv += platform::Format("%zu,%i,%i\n", row.passages.size() - static_cast<std::size_t>(row.settle),
                                    row.withoutSpark, row.extraSparks);
        }
    }
    return csv;
}

} // namespace bench
