#pragma once
// The application object: guards against a second copy, filters the keyboard
// and runs the wizard frame. It owns the settings record for the whole run.
#include <QObject>
#include <string>

#include "project/settings/wizard_settings.h"

class CMasterDlg;
class CurveFileChooser;
class ProjectChooser;
class QEvent;

class CMasterApp : public QObject {
    Q_OBJECT
public:
    // programName is the executable's file name without folder or extension;
    // chooser asks the user for an earlier project on the welcome page,
    // curveFiles for the files of the curve pages.
    CMasterApp(std::string programName, ProjectChooser& chooser, CurveFileChooser& curveFiles);
    ~CMasterApp() override;

    // Runs the whole program, starting with the project in startProject (a
    // folder or its source) loaded when one is named; returns false so that
    // the program ends.
    bool InitInstance(const std::string& startProject);
    // Swallows Enter in the wizard's own windows (open drop-down lists and
    // message boxes keep it); everything else goes on as usual.
    bool PreTranslateMessage(QObject* target, QEvent* event);

    // Creates the frame and builds its pages (also used by tests, which then
    // drive the frame without a modal loop).
    CMasterDlg* CreateFrame();
    void DestroyFrame();

    CMasterDlg* m_pMasterDlg = nullptr;
    // Handed to the frame, which hands it to the pages.
    project::WizardSettings WizardSettings;

protected:
    bool eventFilter(QObject* target, QEvent* event) override { return PreTranslateMessage(target, event); }

private:
    std::string m_strAppName;
    ProjectChooser& m_chooser;
    CurveFileChooser& m_curveFiles;
};
