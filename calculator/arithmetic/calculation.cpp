#include "calculator/arithmetic/calculation.h"

#include "calculator/arithmetic/timing.h"

CalcOutcome Calculate(CalcMode mode, const CalcFieldTexts& fields, CurveStepChooser& chooser)
{
    const ParsedInputs parsed = ParseCalcInputs(fields.shutter, fields.quantum, fields.speed, fields.index);
    if (!parsed)
        return {CalcOutcome::Action::ShowMessage, parsed.error()};
    const CalcInputs& inputs = *parsed;
    switch (mode) {
    case CalcMode::Speed:
        if (std::optional<std::string> text = CalcBySpeed(inputs))
            return {CalcOutcome::Action::ReplaceOutput, std::move(*text)};
        return {};
    case CalcMode::Index:
        return {CalcOutcome::Action::ReplaceOutput, CalcByIndex(inputs)};
    case CalcMode::Wizard:
        return RunCurveWizard(inputs.shutter, inputs.quantum, chooser);
    }
    return {};
}
