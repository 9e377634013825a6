#include "wizard/pages/wizard_page.h"

using namespace project;

void CWizardPage::OnCancel()
{
    m_pMasterDlg->CloseWizard();
}

int CWizardPage::OnWizardBack()
{
    m_pMasterDlg->GoBack();
    return 0;
}

int CWizardPage::OnWizardNext()
{
    m_pMasterDlg->GoNext();
    return 0;
}

int CWizardPage::OnWizardFinish()
{
    m_pMasterDlg->CloseWizard();
    return 0;
}

void CWizardPage::OnShowWindow(bool show)
{
    (void)show;  // hiding applies the state too; the page shown next overrides it
    m_pMasterDlg->ApplyFrameState(m_frameState);
}
