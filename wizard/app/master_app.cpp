#include "wizard/app/master_app.h"

#include <QApplication>

#include "platform/instance_guard.h"
#include "platform/widgets/enter_key.h"
#include "wizard/app/master_dlg.h"

CMasterApp::CMasterApp(std::string programName) : m_strAppName(std::move(programName))
{
    // The pictures live in this static library; registering them here keeps
    // the linker from dropping them.
    Q_INIT_RESOURCE(wizard_resources);
    qApp->installEventFilter(this);
}

CMasterApp::~CMasterApp()
{
    DestroyFrame();
}

bool CMasterApp::InitInstance()
{
    const platform::InstanceGuard guard(m_strAppName);
    if (guard.AlreadyRunning())
        return false;  // another copy runs: end without a window or a message
    CreateFrame()->DoModal();
    DestroyFrame();
    return false;
}

CMasterDlg* CMasterApp::CreateFrame()
{
    m_pMasterDlg = new CMasterDlg(WizardSettings);
    m_pMasterDlg->Create();
    return m_pMasterDlg;
}

void CMasterApp::DestroyFrame()
{
    delete m_pMasterDlg;
    m_pMasterDlg = nullptr;
}

bool CMasterApp::PreTranslateMessage(QObject* target, QEvent* event)
{
    // Enter must never press a button or close the wizard; open lists and
    // message boxes keep it.
    return platform::IsEnterKey(event) && platform::EnterIsTheProgramsOwn(target);
}
