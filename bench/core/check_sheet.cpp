#include "bench/core/check_sheet.h"

#include <algorithm>

namespace bench {

const char* const kSheetNote =
    "Углы — опережение зажигания в градусах коленчатого вала до верхней мёртвой точки, как его показал "
    "стенд на этой прошивке: искра считается от выхода активного элемента шторки из датчика, который "
    "совпадает с верхней мёртвой точкой цилиндра. Проверяйте на прогретом двигателе при постоянных "
    "оборотах, с отключёнными вакуумными и прочими корректорами. Если метка смещена на одинаковый угол "
    "на всех оборотах, это положение датчика (или шторки), а не прошивка: поверните датчик на этот угол "
    "и проверьте снова. Если расхождение растёт с оборотами, учтите собственную задержку датчика "
    "(параметр стенда «Задержка датчика»).";

std::vector<SheetCurve> CheckSheetCurves(const BenchRun& run)
{
    std::vector<SheetCurve> curves;
    for (const CurveRun& curveRun : run.sweep.curves) {
        SheetCurve curve{curveRun.role, {}};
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
        curves.push_back(std::move(curve));
    }
    return curves;
}

}  // namespace bench
