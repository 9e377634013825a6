#pragma once
// The curve wizard's run: for each of a fixed list of speeds the user picks
// one of the advance angles the firmware can realise there, and the chosen
// points become a timing table. Whoever asks the user (the wizard window, or
// a test) implements CurveStepChooser.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calculator/arithmetic/calc_outcome.h"

// One step as the user sees it.
struct CurveWizardStep {
    int number = 0;                   // from 0
    int count = 0;                    // steps in this run; number == count - 1 is the last
    std::int32_t speed = 0;           // rpm
    std::string speedText;            // "Частота вращения вала, об/мин: <speed>"
    std::vector<std::string> angles;  // "%.2f" of each option's angle; the first is preselected
};

class CurveStepChooser {
public:
    virtual ~CurveStepChooser() = default;
    // Shows the step and returns the position picked in its angle list, or
    // nothing when the user cancels the wizard. A position outside the list
    // (as for a step with an empty list) records the table value 0.
    virtual std::optional<int> Choose(const CurveWizardStep& step) = 0;
};

// Runs the wizard for a shutter size and quantum that passed the input checks.
// Returns the table text to show, the refusal message for a shutter size the
// wizard does not serve (no step is asked), or KeepOutput when cancelled.
CalcOutcome RunCurveWizard(std::uint32_t shutter, std::uint32_t quantum, CurveStepChooser& chooser);
