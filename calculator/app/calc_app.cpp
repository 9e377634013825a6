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
    // Open lists and message boxes keep their Enter. The shortcut check before
    // a key press goes on, so that the press itself calculates once.
    if (event->type() != QEvent::KeyPress || !platform::IsEnterKey(event) || !platform::EnterIsTheProgramsOwn(target))
        return false;
    if (m_pMainWnd)
        m_pMainWnd->OnCalculate();
    return true;
}
