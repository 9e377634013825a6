#pragma once
// The tooltips of the wizard's controls: what each button, list, radio button
// and edit field does, as a table keyed by dialog template and control id.
// Texts, pictures and lines have none; they only show or label something.
// The pages and the frame get their tips by passing their templates through
// WithControlTips, which the page base does for every page.
#include <string>
#include <vector>

#include "platform/dialog_template.h"

struct ControlTip {
    int templateId;
    int controlId;
    std::string text;
};

// Every tip of the wizard, frame and pages.
const std::vector<ControlTip>& WizardControlTips();

// The template with the table's tip on each of its controls that has one.
platform::DialogTemplate WithControlTips(platform::DialogTemplate dialog);
