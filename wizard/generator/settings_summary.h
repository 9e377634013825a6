#pragma once
// The Russian text that lists every choice made in the wizard. The result page
// shows it, and the source writer puts it into the header of the generated
// file. Lines end with LF alone.
#include <string>

#include "wizard/curves/curve_state.h"
#include "wizard/settings/wizard_settings.h"

// A setting out of range drops its value text (and that text's line end) but
// keeps the label; the summary itself never fails. A missing curve, or a preset
// or option index that its list does not have, likewise leaves its text out.
std::string BuildSettingsSummary(const WizardSettings& settings, const WizardCurves& curves);

