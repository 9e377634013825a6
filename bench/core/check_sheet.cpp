#include "bench/core/check_sheet.h"

#include <algorithm>

#include "platform/format.h"

namespace bench {

const char* const kSheetNote =
    "Углы — опережение зажигания в градусах коленчатого вала до верхней мёртвой точки, как его показал "
    "стенд на этой прошивке: искра считается от выхода активного элемента шторки из датчика, который "
    "совпадает с верхней мёртвой точкой цилиндра. Проверяйте на прогретом двигателе при постоянных "
    "оборотах, с отключёнными вакуумными и прочими корректорами. Если метка смещена на одинаковый угол "
    "на всех оборотах, это положение датчика (или шторки), а не прошивка: поверните датчик на этот угол "
    "и проверьте снова. Если расхождение растёт с оборотами, учтите собственную задержку датчика "
    "(параметр стенда «Задержка датчика»).";

std::string SheetTransientHeading(const Tolerances& tolerances)
{
    return platform::Format(
        "При изменении оборотов (насколько искра в среднем раньше установившейся кривой; "
        "допуск %.1f°)",
        tolerances.transientDegrees);
}

std::string SheetTransientText(const SheetTransient& transient)
{
    if (!transient.beyond)
        return transient.name + ": в пределах допуска";
    return platform::Format("%s: %+.1f° при %i об/мин", transient.name.c_str(), transient.beyond->meanOverAdvance,
                            transient.beyond->rpm);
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
            const bool beyond = worst && worst->meanOverAdvance > run.settings.tolerances.transientDegrees;
            curve.transients.push_back(
                {run.sweep.cases[transient.caseIndex].name, beyond ? std::optional(*worst) : std::nullopt});
        }
        curves.push_back(std::move(curve));
    }
    return curves;
}

}  // namespace bench
