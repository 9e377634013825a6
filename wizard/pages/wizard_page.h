#pragma once
// The plain page protocol that every page of the wizard follows: Back and Next
// move the frame, Cancel and Finish close the wizard, and every show or hide
// applies the page's frame state (caption, visible buttons, focus). Pages
// override only what they do differently.
#include "platform/widgets/property_page.h"
#include "wizard/pages/frame_state.h"

class CMasterDlg;

class CWizardPage : public platform::CPropertyPage {
public:
    CWizardPage(platform::DialogTemplate dialog, FrameState state)
        : CPropertyPage(std::move(dialog)), m_frameState(std::move(state)) {}

    void OnCancel() override;
    int OnWizardBack() override;
    int OnWizardNext() override;
    int OnWizardFinish() override;

protected:
    void OnShowWindow(bool show) override;
    CMasterDlg* Frame() const;
    void SetFrameState(FrameState state) { m_frameState = std::move(state); }

private:
    FrameState m_frameState;
};
