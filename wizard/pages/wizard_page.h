#pragma once
// The plain page protocol that every page of the wizard follows: Back and Next
// move the frame, Cancel and Finish close the wizard, and every show or hide
// applies the page's frame state (caption, visible buttons, focus). Every
// page's controls get their tooltips here. Pages override only what they do
// differently.
#include "platform/widgets/property_page.h"
#include "wizard/pages/control_tips.h"
#include "wizard/pages/frame_state.h"
#include "wizard/pages/wizard_frame.h"

class CWizardPage : public platform::CPropertyPage {
public:
    CWizardPage(WizardFrame& frame, platform::DialogTemplate dialog, FrameState state)
        : CPropertyPage(WithControlTips(std::move(dialog))), m_pMasterDlg(&frame), m_frameState(std::move(state))
    {
    }

    void OnCancel() override;
    int OnWizardBack() override;
    int OnWizardNext() override;
    int OnWizardFinish() override;

protected:
    void OnShowWindow(bool show) override;
    void SetFrameState(FrameState state) { m_frameState = std::move(state); }

    // The frame that created the page, for navigation, its state and the
    // record of the run.
    WizardFrame* const m_pMasterDlg;

private:
    FrameState m_frameState;
};
