#pragma once
// Every choice a project is made from: the settings record and the three
// curves, as a project's source lists them and the wizard's pages show them.
#include "project/curves/curve_state.h"
#include "project/settings/wizard_settings.h"

namespace project {

struct ProjectChoices {
    WizardSettings settings;
    CurveState curveDefault;  // m_nPreset and m_nAngleIndex; m_strTable is left empty when read back
    CurveState curve1;
    CurveState curve2;
};

}  // namespace project
