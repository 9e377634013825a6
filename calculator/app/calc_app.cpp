#include "calculator/app/calc_app.h"

#include <QApplication>
#include <QEvent>

#include "platform/widgets/enter_key.h"

CCalcApp::CCalcApp()
{
    qApp->installEventFilter(this);
}

CCalcApp::~CCalcApp()
{
    qApp->removeEventFilter(this);
}

bool CCalcApp::InitInstance()
{
    CreateMainWindow()->DoModal();
    return false;
}

CCalcDlg* CCalcApp::CreateMainWindow()
{
    m_dlgCalc.Create();
    m_pMainWnd = &m_dlgCalc;
    return m_pMainWnd;
}

bool CCalcApp::PreTranslateMessage(QObject* target, QEvent* event)
{
    // The key press calculates, once: the shortcut check before it goes on.
    // Open lists and message boxes keep their Enter.
    if (event->type() != QEvent::KeyPress || !platform::IsEnterKey(event) || !platform::EnterIsTheProgramsOwn(target))
        return false;
    if (m_pMainWnd)
        m_pMainWnd->OnCalculate();
    return true;
}
