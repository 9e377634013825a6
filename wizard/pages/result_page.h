#pragma once
// The result page: says that everything for the firmware has been gathered and
// shows the summary of all choices. Finish generates the project and closes
// the wizard; Escape and the close box close it without writing anything
// (while Finish runs they do nothing).
#include <string>

#include "wizard/pages/wizard_page.h"

class CPage6 : public CWizardPage {
public:
    static constexpr int kTemplateId = 202;
    static constexpr int kIdIntro = 1082;
    static constexpr int kIdSummary = 1123;

    explicit CPage6(WizardFrame& frame);

    int OnWizardFinish() override { return GenerateProject(); }
    // Closes the wizard, except while Finish runs.
    void OnCancel() override;
    // Writes the project, reports the first failure and closes the wizard.
    int GenerateProject();

    std::string m_strIntro;
    std::string m_strSummary;  // with CR LF line ends

protected:
    bool OnInitDialog() override;
    void OnShowWindow(bool show) override;

private:
    void UpdateControls();

    bool m_bFinishing = false;
};
