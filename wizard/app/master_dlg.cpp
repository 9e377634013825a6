#include "wizard/app/master_dlg.h"

#include <QIcon>

#include "platform/widgets/dialog_builder.h"
#include "wizard/pages/intro_pages.h"

using namespace project;

using platform::ControlKind;

namespace {

// clang-format off
const platform::DialogTemplate kFrameTemplate{CMasterDlg::kTemplateId, 368, 225, "Master", {
    {CMasterDlg::kIdNext, ControlKind::PushButton, {256, 205, 50, 14}, "Далее >", platform::kTabStop},
    {CMasterDlg::kIdBack, ControlKind::PushButton, {206, 205, 50, 14}, "< Назад", platform::kTabStop},
    {CMasterDlg::kIdCancel, ControlKind::PushButton, {314, 205, 50, 14}, "Отмена", platform::kTabStop},
    {CMasterDlg::kIdFinish, ControlKind::PushButton, {314, 205, 50, 14}, "Готово",
     platform::kTabStop | platform::kHidden},
    {CMasterDlg::kIdSeparator, ControlKind::Line, {0, 198, 368, 1}, "", platform::kDisabled},
}};
// clang-format on

// The three curve pages: caption, which pins select the curve, starting preset.
struct CurveRole {
    const char* caption;
    const char* description;
    int initialPreset;
};
const CurveRole kCurveRoles[3] = {
    {"График опережения зажигания по умолчанию", "Выбирается когда выводы SELECT1 и SELECT2 отключены от земли.", 1},
    {"График опережения зажигания 1",
     "Выбирается замыканием вывода SELECT1 на землю, при этом SELECT2 отключен от земли.", 0},
    {"График опережения зажигания 2",
     "Выбирается замыканием вывода SELECT2 на землю, при этом состояние SELECT1 не имеет значения.", 2},
};

}  // namespace

CMasterDlg::CMasterDlg(WizardSettings& settings, ProjectChooser& chooser, CurveFileChooser& curveFiles)
    : CDialog(WithControlTips(kFrameTemplate)), m_settings(settings), m_chooser(chooser), m_curveFiles(curveFiles)
{
    setWindowIcon(QIcon(platform::BitmapResource(128)));
}

bool CMasterDlg::OnInitDialog()
{
    m_btnSeparator = GetDlgItem(kIdSeparator);
    m_btnFinish = Item<QPushButton>(kIdFinish);
    m_btnBack = Item<QPushButton>(kIdBack);
    m_btnNext = Item<QPushButton>(kIdNext);
    m_btnCancel = Item<QPushButton>(kIdCancel);
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { CurrentPage()->OnCancel(); });
    connect(m_btnNext, &QPushButton::clicked, this, [this] { CurrentPage()->OnWizardNext(); });
    connect(m_btnBack, &QPushButton::clicked, this, [this] { CurrentPage()->OnWizardBack(); });
    connect(m_btnFinish, &QPushButton::clicked, this, [this] { CurrentPage()->OnWizardFinish(); });

    // Pages cover the frame above the separator line, from its left edge.
    const int x = m_btnSeparator->geometry().left();
    const auto place = [this, x](platform::CPropertyPage* page) {
        page->Create(this);
        page->move(x, 0);
        page->ShowWindow(false);
        return page;
    };
    // Creating a page runs its initialisation, so the pages set the start
    // values of the settings in this order.
    m_pPage1 = static_cast<CPage1*>(place(new CPage1(*this, m_chooser)));
    m_pPage2 = static_cast<CPage2*>(place(new CPage2(*this)));
    m_pPage3 = static_cast<CPage3*>(place(new CPage3(*this)));
    m_pPageCurveDefault = static_cast<CPage4*>(place(CreateCurvePage(0)));
    m_pPageCurve1 = static_cast<CPage4*>(place(CreateCurvePage(1)));
    m_pPageCurve2 = static_cast<CPage4*>(place(CreateCurvePage(2)));
    m_pPage5 = static_cast<CPage5*>(place(new CPage5(*this)));
    m_pPage6 = static_cast<CPage6*>(place(new CPage6(*this)));

    m_apPages = {m_pPage1, m_pPage2, m_pPage3, m_pPageCurveDefault, m_pPageCurve1, m_pPageCurve2, m_pPage5, m_pPage6};
    m_nPageCount = kPageCount;
    m_nCurPage = 0;
    ShowPage(m_nCurPage, true);
    return true;
}

CPage4* CMasterDlg::CreateCurvePage(int role)
{
    auto* page = new CPage4(*this, m_curveFiles);
    page->m_strCaption = kCurveRoles[role].caption;
    page->m_strDescription = kCurveRoles[role].description;
    page->m_nInitialPreset = kCurveRoles[role].initialPreset;
    page->m_role = bench::kCurveRoles[role];
    page->m_assembler = m_assembler;
    return page;
}

void CMasterDlg::ShowPage(int index, bool show)
{
    m_apPages[index]->ShowWindow(show);
}

void CMasterDlg::GoBack()
{
    if (m_nCurPage > 0) {
        ShowPage(m_nCurPage, false);
        ShowPage(--m_nCurPage, true);
    }
}

void CMasterDlg::GoNext()
{
    if (m_nCurPage < m_nPageCount - 1) {
        ShowPage(m_nCurPage, false);
        ShowPage(++m_nCurPage, true);
    }
}

void CMasterDlg::ApplyProject(const ProjectChoices& choices)
{
    m_pPage2->ShowChoice(choices.settings.McuType);
    m_pPage3->ShowChoice(choices.settings.ModulatorType);
    m_pPageCurveDefault->ShowCurve(choices.curveDefault);
    m_pPageCurve1->ShowCurve(choices.curve1);
    m_pPageCurve2->ShowCurve(choices.curve2);
    m_pPage5->ShowFunctions(choices.settings.Function1, choices.settings.Function2);
}

void CMasterDlg::OnCancel()
{
    CurrentPage()->OnCancel();
}

void CMasterDlg::ApplyFrameState(const FrameState& state)
{
    setWindowTitle(platform::Qs(state.caption));
    m_btnBack->setVisible(state.back);
    m_btnNext->setVisible(state.next);
    m_btnCancel->setVisible(state.cancel);
    m_btnFinish->setVisible(state.finish);
    QPushButton* const focus[] = {m_btnBack, m_btnNext, m_btnCancel, m_btnFinish};
    focus[static_cast<int>(state.focus)]->setFocus();
}
