#include "calculator/app/curve_wizard_dlg.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "platform/widgets/dialog_builder.h"

namespace {

platform::DialogTemplate WizardTemplate()
{
    using platform::ControlKind;
    // clang-format off
    return {129, 187, 58, "Мастер расчета характеристики УОЗ",
            {
                {CCurveWizardDlg::kIdNext, ControlKind::PushButton, {135, 42, 50, 14}, "Далее >>", platform::kTabStop},
                {CCurveWizardDlg::kIdSpeedText, ControlKind::StaticText, {2, 2, 183, 8}, "Частота вращения вала, об/мин: "},
                {platform::kNoId, ControlKind::StaticText, {2, 22, 134, 8}, "Угол опережения зажигания, градусы:"},
                {CCurveWizardDlg::kIdAngle, ControlKind::DropDownList, {138, 20, 48, 155}, "",
                 platform::kVScroll | platform::kTabStop},
            }};
    // clang-format on
}

constexpr char kNextText[] = "Далее >>";
constexpr char kFinishText[] = "Завершить";

}  // namespace

CCurveWizardDlg::CCurveWizardDlg(CurveWizardData* pData, QWidget* parent)
    : CDialog(WizardTemplate(), parent), m_pData(pData)
{
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
}

void CCurveWizardDlg::DoDataExchange()
{
    m_comboAngle = Item<QComboBox>(kIdAngle);
    m_buttonNext = Item<QPushButton>(kIdNext);
}

bool CCurveWizardDlg::OnInitDialog()
{
    DoDataExchange();
    connect(m_buttonNext, &QPushButton::clicked, this, &CCurveWizardDlg::OnNext);
    return true;
}

std::optional<int> CCurveWizardDlg::Choose(const CurveWizardStep& step)
{
    Create();
    ShowStep(step);
    if (!isVisible())
        Open();
    m_loop.exec();
    return m_pData->chosenPosition;
}

void CCurveWizardDlg::ShowStep(const CurveWizardStep& step)
{
    m_pData->currentStep = step.number;
    m_pData->stepCount = step.count;
    m_pData->chosenPosition.reset();
    m_strSpeedText = step.speedText;
    m_comboAngle->clear();
    for (const std::string& angle : step.angles)
        m_comboAngle->addItem(platform::Qs(angle));
    // The first angle is preselected; a step without options leaves the list empty.
    m_comboAngle->setCurrentIndex(step.angles.empty() ? -1 : 0);
    m_buttonNext->setText(platform::Qs(step.number == step.count - 1 ? kFinishText : kNextText));
    platform::SetControlText(GetDlgItem(kIdSpeedText), m_strSpeedText);
}

// Modal over the whole program, centred in the screen's working area.
void CCurveWizardDlg::Open()
{
    setWindowModality(Qt::ApplicationModal);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

void CCurveWizardDlg::OnNext()
{
    // Only a step that waits for the user takes a choice.
    if (!m_loop.isRunning())
        return;
    // An empty list gives -1, which the run records as the table value 0.
    m_pData->chosenPosition = m_comboAngle->currentIndex();
    if (m_pData->currentStep == m_pData->stepCount - 1)
        OnOK();
    m_loop.exit();
}

void CCurveWizardDlg::OnOK()
{
    EndDialog(QDialog::Accepted);
}

void CCurveWizardDlg::OnCancel()
{
    m_pData->chosenPosition.reset();
    EndDialog(QDialog::Rejected);
    m_loop.exit();
}
