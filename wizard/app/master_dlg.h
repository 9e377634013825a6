#pragma once
// The wizard frame: eight pages, one shown at a time above a fixed row of
// buttons. The frame never moves by itself; each button calls a hook of the
// page being shown, and the page moves the frame with GoBack and GoNext.
#include <QPushButton>
#include <QWidget>
#include <array>
#include <filesystem>
#include <optional>

#include "bench/core/image_assembly.h"
#include "platform/widgets/dialog.h"
#include "platform/widgets/property_page.h"
#include "wizard/pages/curve_file_chooser.h"
#include "wizard/pages/curve_page.h"
#include "wizard/pages/functions_page.h"
#include "wizard/pages/project_chooser.h"
#include "wizard/pages/result_page.h"
#include "wizard/pages/wizard_frame.h"

class CPage1;
class CPage2;
class CPage3;

class CMasterDlg : public platform::CDialog, public WizardFrame {
    Q_OBJECT
public:
    // The pages in the order the wizard shows them.
    enum PageId {
        kPageWelcome,
        kPageMcu,
        kPageModulator,
        kPageCurveDefault,
        kPageCurve1,
        kPageCurve2,
        kPageFunctions,
        kPageResult,
        kPageCount
    };
    static constexpr int kIdSeparator = 1011;

    // The pages read and write the settings record of the run through the
    // frame; the welcome page asks the chooser for an earlier project, the
    // curve pages ask curveFiles for their files.
    CMasterDlg(project::WizardSettings& settings, ProjectChooser& chooser, CurveFileChooser& curveFiles);

    void GoBack() override;
    void GoNext() override;
    void CloseWizard() override { CDialog::OnCancel(); }
    void ApplyFrameState(const FrameState& state) override;
    project::WizardCurves Curves() const override { return {m_pPageCurveDefault, m_pPageCurve1, m_pPageCurve2}; }
    project::WizardSettings& Settings() override { return m_settings; }
    void ApplyProject(const project::ProjectChoices& choices) override;

    platform::CPropertyPage* CurrentPage() const { return m_apPages[m_nCurPage]; }

    CPage1* m_pPage1 = nullptr;
    CPage2* m_pPage2 = nullptr;
    CPage3* m_pPage3 = nullptr;
    CPage4* m_pPageCurveDefault = nullptr;
    CPage4* m_pPageCurve1 = nullptr;
    CPage4* m_pPageCurve2 = nullptr;
    CPage5* m_pPage5 = nullptr;
    CPage6* m_pPage6 = nullptr;
    QWidget* m_btnSeparator = nullptr;
    QPushButton* m_btnFinish = nullptr;
    QPushButton* m_btnBack = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_btnCancel = nullptr;
    int m_nCurPage = 0;
    int m_nPageCount = 0;
    std::array<platform::CPropertyPage*, kPageCount> m_apPages{};

protected:
    bool OnInitDialog() override;
    // Escape, the close box and Close in the window menu: the page decides.
    void OnCancel() override;

private:
    void ShowPage(int index, bool show);
    CPage4* CreateCurvePage(int role);

    project::WizardSettings& m_settings;
    ProjectChooser& m_chooser;
    CurveFileChooser& m_curveFiles;
    // The curve pages' realised advance needs the assembler on the search path.
    std::optional<std::filesystem::path> m_assembler = bench::FindAssembler();
};
