#pragma once
// What one calculation asks of the calculator window.
#include <string>

struct CalcOutcome {
    enum class Action {
        ReplaceOutput,  // text replaces the whole output field
        ShowMessage,    // text goes into a message box; the output field stays
        KeepOutput,     // nothing to show; the output field stays
    };
    Action action = Action::KeepOutput;
    std::string text;
};
