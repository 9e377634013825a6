#pragma once
// One press of the calculator's button: the field texts and the mode in, what
// the window is to do out.
#include <string>

#include "calculator/arithmetic/calc_outcome.h"
#include "calculator/arithmetic/curve_wizard.h"

enum class CalcMode { Speed, Index, Wizard };

// The texts of the calculator's four input fields as the user left them.
struct CalcFieldTexts {
    std::string shutter;
    std::string quantum;
    std::string speed;
    std::string index;
};

// Checks all four fields whatever the mode (a refused field gives its message),
// then runs the mode's calculation. The chooser is asked only in wizard mode.
CalcOutcome Calculate(CalcMode mode, const CalcFieldTexts& fields, CurveStepChooser& chooser);
