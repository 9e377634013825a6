#include "calculator/app/calc_app.h"

#include <QApplication>
#include <QKeyEvent>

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
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Message boxes keep their Enter: it closes them.
    const auto* widget = qobject_cast<QWidget*>(target);
    if (!widget || !qobject_cast<const platform::CDialog*>(widget->window()))
        return false;
    if (m_pMainWnd)
        m_pMainWnd->OnCalculate();
    return true;
}
