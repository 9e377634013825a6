#include "calculator/app/calc_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>

#include "calculator/app/curve_wizard_dlg.h"
#include "platform/widgets/dialog_builder.h"
#include "platform/widgets/message_box.h"

namespace {

constexpr char kProgramName[] = "Quorrel";

platform::DialogTemplate CalcTemplate()
{
    using platform::ControlKind;
    constexpr std::uint32_t kNumberField = platform::kNumber | platform::kTabStop;
    // clang-format off
    return {102, 317, 168, "Quorrel v2.0",
            {
                {CCalcDlg::kIdSpeed, ControlKind::Edit, {95, 128, 40, 14}, "", kNumberField},
                {CCalcDlg::kIdIndex, ControlKind::Edit, {95, 108, 40, 14}, "", kNumberField},
                {CCalcDlg::kIdCalculate, ControlKind::PushButton, {85, 152, 50, 14}, "Расчитать", platform::kTabStop},
                {CCalcDlg::kIdResult, ControlKind::MultiLineEdit, {141, 2, 174, 164}, "",
                 platform::kReadOnly | platform::kVScroll | platform::kTabStop},
                {CCalcDlg::kIdModeSpeed, ControlKind::AutoRadioButton, {2, 126, 90, 16},
                 "Расчет по частоте вала (об/мин)"},
                {CCalcDlg::kIdModeIndex, ControlKind::AutoRadioButton, {2, 106, 86, 16},
                 "Расчет по индексу в таблице (0-239)"},
                {CCalcDlg::kIdQuantum, ControlKind::Edit, {95, 58, 40, 14}, "", kNumberField},
                {platform::kNoId, ControlKind::StaticText, {2, 36, 88, 16}, "Размер шторки датчика Холла (градусы)"},
                {platform::kNoId, ControlKind::StaticText, {2, 56, 80, 16}, "Величина таймера квантования (мкс)"},
                {CCalcDlg::kIdModeWizard, ControlKind::AutoRadioButton, {2, 86, 113, 16},
                 "Расчет характеристики УОЗ с помощью мастера"},
                {platform::kNoId, ControlKind::Icon, {2, 2, 20, 20}, ""},
                {platform::kNoId, ControlKind::StaticText, {32, 8, 104, 8}, "Расчет момента зажигания"},
                {CCalcDlg::kIdShutter, ControlKind::ComboBox, {95, 38, 40, 46}, "",
                 platform::kVScroll | platform::kTabStop},
            }};
    // clang-format on
}

// Which fields each mode reads besides shutter and quantum; the rows are in
// the order in which the mode buttons are tested.
struct ModeRow {
    CalcMode mode;
    QAbstractButton* CCalcDlg::*button;
    bool speedField;
    bool indexField;
};

constexpr ModeRow kModes[] = {
    {CalcMode::Speed, &CCalcDlg::m_radioSpeed, true, false},
    {CalcMode::Index, &CCalcDlg::m_radioIndex, false, true},
    {CalcMode::Wizard, &CCalcDlg::m_radioWizard, false, false},
};

std::string FieldText(const QLineEdit* field)
{
    return field->text().toStdString();
}

}  // namespace

// Outside any namespace: the resource's registration function lives at global
// scope, and naming it here keeps the linker from dropping the picture.
static QIcon LoadProgramIcon()
{
    Q_INIT_RESOURCE(quorrel_resources);
    return QIcon(QStringLiteral(":/quorrel/icon_128.svg"));
}

CCalcDlg::CCalcDlg(QWidget* parent) : CDialog(CalcTemplate(), parent), m_hIcon(LoadProgramIcon())
{
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
}

void CCalcDlg::DoDataExchange()
{
    m_editResult = Item<QPlainTextEdit>(kIdResult);
    m_comboShutter = Item<QComboBox>(kIdShutter);
    m_editQuantum = Item<QLineEdit>(kIdQuantum);
    m_editIndex = Item<QLineEdit>(kIdIndex);
    m_editSpeed = Item<QLineEdit>(kIdSpeed);
    m_radioSpeed = Item<QAbstractButton>(kIdModeSpeed);
    m_radioIndex = Item<QAbstractButton>(kIdModeIndex);
    m_radioWizard = Item<QAbstractButton>(kIdModeWizard);
}

bool CCalcDlg::OnInitDialog()
{
    DoDataExchange();
    connect(Item<QAbstractButton>(kIdCalculate), &QAbstractButton::clicked, this, &CCalcDlg::OnCalculate);
    connect(m_radioSpeed, &QAbstractButton::clicked, this, &CCalcDlg::OnModeSpeed);
    connect(m_radioIndex, &QAbstractButton::clicked, this, &CCalcDlg::OnModeIndex);
    connect(m_radioWizard, &QAbstractButton::clicked, this, &CCalcDlg::OnModeWizard);

    setWindowIcon(m_hIcon);
    m_comboShutter->addItems({QStringLiteral("30"), QStringLiteral("60")});
    m_comboShutter->setCurrentIndex(0);
    m_editQuantum->setText(QStringLiteral("60"));
    SelectMode(CalcMode::Wizard);
    m_editSpeed->setText(QStringLiteral("500"));
    m_editIndex->setText(QStringLiteral("200"));
    return true;
}

void CCalcDlg::SelectMode(CalcMode mode)
{
    for (const ModeRow& row : kModes) {
        if (row.mode != mode)
            continue;
        // Setting one automatic radio button clears the others.
        (this->*row.button)->setChecked(true);
        m_editSpeed->setEnabled(row.speedField);
        m_editIndex->setEnabled(row.indexField);
    }
}

CalcMode CCalcDlg::SelectedMode() const
{
    for (const ModeRow& row : kModes) {
        if ((this->*row.button)->isChecked())
            return row.mode;
    }
    return CalcMode::Wizard;  // not reached: one button is always set
}

void CCalcDlg::OnCalculate()
{
    if (m_bCalculating)
        return;
    const QScopedValueRollback<bool> running(m_bCalculating, true);
    // All four fields are read and checked in every mode, disabled ones too.
    const CalcFieldTexts fields{m_comboShutter->currentText().toStdString(), FieldText(m_editQuantum),
                                FieldText(m_editSpeed), FieldText(m_editIndex)};
    CurveWizardData wizardData;
    CCurveWizardDlg wizard(&wizardData, this);
    ShowOutcome(Calculate(SelectedMode(), fields, wizard));
}

void CCalcDlg::ShowOutcome(const CalcOutcome& outcome)
{
    switch (outcome.action) {
    case CalcOutcome::Action::ReplaceOutput:
        // The texts end their lines with CR LF; the field takes LF alone.
        m_editResult->setPlainText(platform::Qs(outcome.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        break;
    case CalcOutcome::Action::ShowMessage:
        platform::MessageBox(this, outcome.text, kProgramName, platform::kMbOk);
        break;
    case CalcOutcome::Action::KeepOutput:
        break;
    }
}
