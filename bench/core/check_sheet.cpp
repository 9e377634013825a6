#include "bench/core/check_sheet.h"

#include <utility>

#include "bench/core/decimal_text.h"

namespace bench {
namespace {

std::string Decimal(double value, int decimals = 1)
{
    return WithDecimalComma(DecimalText(value, decimals));
}

}  // namespace

const char* const kSheetExitMark = " ◇";
const char* const kSheetExitNote =
    "◇ — искра при выходе элемента из датчика, у верхней мёртвой точки, а не по таблице кривой.";

const char* const kSheetNote =
    "Углы — опережение зажигания в градусах коленчатого вала до верхней мёртвой точки, как его показал "
    "стенд на этой прошивке: искра считается от выхода активного элемента шторки из датчика, который "
    "совпадает с верхней мёртвой точкой цилиндра. Проверяйте на прогретом двигателе при постоянных "
    "оборотах, с отключёнными вакуумными и прочими корректорами. Если метка смещена на одинаковый угол "
    "на всех оборотах, это положение датчика (или шторки), а не прошивка: поверните датчик на этот угол "
    "и проверьте снова. Если расхождение растёт с оборотами, учтите собственную задержку датчика "
    "(параметр стенда «Задержка датчика»).";

SheetVerdict SheetVerdictOf(const BenchRun& run)
{
    const std::string findings = FindingsText(run);
    SheetVerdict verdict{WithDecimalComma(findings.substr(0, findings.find('\n'))), {}};
    if (run.sweep.cancelled)
        verdict.warning = "Развёртка остановлена — лист неполный, не для регулировки";
    else if (!run.verdict.passed)
        verdict.warning = "Прошивка не выполняет выбранные кривые — лист не для регулировки";
    return verdict;
}

std::array<std::string, kSheetHeads.size()> SheetCells(const SheetRow& row)
{
    std::string advance = "нет искры";
    if (row.advance)
        advance = Decimal(*row.advance) + (row.atExit ? kSheetExitMark : "");
    return {std::to_string(row.rpm), WithDecimalComma(row.label), advance, std::string(),
            row.dwellMs ? Decimal(*row.dwellMs, 2) : std::string()};
}

std::string SheetCurveHeading(CurveRole role)
{
    const Controls controls = ControlsFor(role);
    std::vector<std::string> grounded, open;
    for (const auto& [input, on] : {std::pair("SELECT1", controls.select1), std::pair("SELECT2", controls.select2)})
        (on ? grounded : open).push_back(input);
    const auto joined = [](const std::vector<std::string>& inputs) {
        std::string text;
        for (const std::string& input : inputs)
            text += (text.empty() ? "" : " и ") + input;
        return text;
    };
    std::string what = "Ничего не замыкайте на массу.";
    if (!grounded.empty())
        what = "Замкните на массу " + joined(grounded) + (open.empty() ? "." : ", " + joined(open) + " не замыкайте.");
    return std::string(CurveName(role)) + " — " + SelectState(role) + ". " + what;
}

std::string SheetTransientHeading(const Tolerances& tolerances)
{
    return "При изменении оборотов (насколько искра в среднем раньше установившейся кривой; допуск " +
           Decimal(tolerances.transientDegrees) + "°)";
}

std::string SheetTransientText(const SheetTransient& transient)
{
    if (!transient.beyond)
        return transient.name + ": в пределах допуска";
    return transient.name + ": " + WithDecimalComma(SignedText(transient.beyond->meanOverAdvance)) + "° при " +
           std::to_string(transient.beyond->rpm) + " об/мин";
}

std::vector<SheetCurve> CheckSheetCurves(const BenchRun& run)
{
    const std::vector<TransientFigures> figures = TransientFiguresOf(run.sweep);
    std::vector<SheetCurve> curves;
    for (const CurveRun& curveRun : run.sweep.curves) {
        SheetCurve curve{curveRun.role, {}, {}};
        const CurveTargets& targets = run.targets[static_cast<int>(curveRun.role)];
        for (const SpeedRow& row : curveRun.rows) {
            const TargetPoint* target = TargetAt(targets, row.rpm);
            const bool sheetSpeed =
                row.rpm >= kSheetFromRpm && row.rpm <= kSheetToRpm && (row.rpm - kSheetFromRpm) % kSheetStepRpm == 0;
            if (!target && !sheetSpeed)
                continue;
            const int recorded = static_cast<int>(row.passages.size()) - row.settle;
            curve.rows.push_back({row.rpm, target ? target->label : std::string(), row.advanceMean, row.dwellMs,
                                  recorded > 0 && row.firedAtExit == recorded});
        }
        for (const TransientFigures& transient : figures) {
            if (transient.role != curveRun.role)
                continue;
            const TransientBand* worst = transient.WorstBand();
            const bool beyond = worst && worst->Beyond(run.settings.tolerances.transientDegrees);
            curve.transients.push_back(
                {run.sweep.cases[transient.caseIndex].name, beyond ? std::optional(*worst) : std::nullopt});
        }
        curves.push_back(std::move(curve));
    }
    return curves;
}

}  // namespace bench
