#include "wizard/app/master_app.h"

#include <QApplication>
#include <QTimer>

#include "platform/instance_guard.h"
#include "platform/widgets/enter_key.h"
#include "wizard/app/master_dlg.h"
#include "wizard/pages/intro_pages.h"

using namespace project;

CMasterApp::CMasterApp(std::string programName, ProjectChooser& chooser, CurveFileChooser& curveFiles)
    : m_strAppName(std::move(programName)), m_chooser(chooser), m_curveFiles(curveFiles)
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

bool CMasterApp::InitInstance(const std::string& startProject)
{
    const platform::InstanceGuard guard(m_strAppName);
    if (guard.AlreadyRunning())
        return false;  // another copy runs: end without a window or a message
    CMasterDlg* frame = CreateFrame();
    // Loaded once the frame is on screen, so that a refusal's message stands
    // in front of it; the wizard then goes on as usual either way.
    if (!startProject.empty())
        QTimer::singleShot(0, frame, [frame, startProject] { frame->m_pPage1->LoadProject(startProject); });
    frame->DoModal();
    DestroyFrame();
    return false;
}

CMasterDlg* CMasterApp::CreateFrame()
{
    m_pMasterDlg = new CMasterDlg(WizardSettings, m_chooser, m_curveFiles);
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
