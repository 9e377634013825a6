#include "wizard/pages/wizard_page.h"

#include "wizard/app/master_app.h"
#include "wizard/app/master_dlg.h"

void CWizardPage::OnCancel()
{
    Frame()->CloseWizard();
}

int CWizardPage::OnWizardBack()
{
    Frame()->GoBack();
    return 0;
}

int CWizardPage::OnWizardNext()
{
    Frame()->GoNext();
    return 0;
}

int CWizardPage::OnWizardFinish()
{
    Frame()->CloseWizard();
    return 0;
}

void CWizardPage::OnShowWindow(bool show)
{
    (void)show;  // hiding applies the state too; the page shown next overrides it
    Frame()->ApplyFrameState(m_frameState);
}

CMasterDlg* CWizardPage::Frame() const
{
    return CMasterApp::Current()->m_pMasterDlg;
}
