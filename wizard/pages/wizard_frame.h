#pragma once
// What a wizard page needs of the frame that shows it: moving back and forth,
// closing the wizard, the frame's caption and buttons, the curves of the three
// curve pages, the settings record of the run and showing an earlier project's
// choices on every page. The frame implements it and
// hands itself to every page it creates, so pages know nothing of the
// application or of the frame's class.
#include "project/curves/curve_state.h"
#include "project/settings/project_choices.h"
#include "project/settings/wizard_settings.h"
#include "wizard/pages/frame_state.h"

class WizardFrame {
public:
    // The frame's dialog template and its buttons.
    static constexpr int kTemplateId = 102;
    static constexpr int kIdBack = 1000;
    static constexpr int kIdNext = 1001;
    static constexpr int kIdCancel = 1002;
    static constexpr int kIdFinish = 1003;

    // Hides the page shown and shows the previous or the next one.
    virtual void GoBack() = 0;
    virtual void GoNext() = 0;
    // Ends the wizard with the cancel result.
    virtual void CloseWizard() = 0;
    // Sets the caption, the visible buttons and the focus for a page.
    virtual void ApplyFrameState(const FrameState& state) = 0;
    // The three curve pages' stored choices and tables, for the summary and the writer.
    virtual project::WizardCurves Curves() const = 0;
    virtual project::WizardSettings& Settings() = 0;
    // Shows each page's part of the choices on that page, as if the user had
    // chosen it there: the choice pages and the functions page store theirs in
    // the settings record at once, the curve pages on Next, as always.
    virtual void ApplyProject(const project::ProjectChoices& choices) = 0;

protected:
    ~WizardFrame() = default;
};
