#pragma once
// The calculator's application object: runs the calculator window and turns
// Enter, wherever it is pressed in the program's windows, into "calculate".
#include <QObject>

#include "calculator/app/calc_dlg.h"

class QEvent;

class CCalcApp : public QObject {
    Q_OBJECT
public:
    CCalcApp();
    ~CCalcApp() override;

    // Runs the calculator until it is closed; returns false so that the program ends.
    bool InitInstance();
    // Takes every Enter key press in the program's dialogs and calculates
    // instead (open lists and message boxes keep it); everything else goes on
    // as usual.
    bool PreTranslateMessage(QObject* target, QEvent* event);

    // Builds the window and makes it the main window (also used by tests,
    // which then drive it without a modal loop).
    CCalcDlg* CreateMainWindow();

    CCalcDlg m_dlgCalc;
    CCalcDlg* m_pMainWnd = nullptr;

protected:
    bool eventFilter(QObject* target, QEvent* event) override { return PreTranslateMessage(target, event); }
};
