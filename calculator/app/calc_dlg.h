#pragma once
// The calculator's window: shutter size, timer quantum, one of three modes and
// the output field. "Расчитать" (or Enter, see CCalcApp) runs the selected
// calculation; its text replaces the output, a refused input shows a message.
#include <QIcon>

#include "calculator/arithmetic/calculation.h"
#include "platform/widgets/dialog.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CCalcDlg : public platform::CDialog {
    Q_OBJECT
public:
    static constexpr int kIdSpeed = 1000;
    static constexpr int kIdIndex = 1003;
    static constexpr int kIdCalculate = 1004;
    static constexpr int kIdResult = 1005;
    static constexpr int kIdModeSpeed = 1006;
    static constexpr int kIdModeIndex = 1007;
    static constexpr int kIdQuantum = 1009;
    static constexpr int kIdModeWizard = 1011;
    static constexpr int kIdShutter = 1014;

    explicit CCalcDlg(QWidget* parent = nullptr);

    // Runs the selected mode's calculation. A calculation never starts inside
    // another one: Enter pressed in the open curve wizard does nothing.
    void OnCalculate();

    QPlainTextEdit* m_editResult = nullptr;
    QComboBox* m_comboShutter = nullptr;
    QLineEdit* m_editQuantum = nullptr;
    QLineEdit* m_editIndex = nullptr;
    QLineEdit* m_editSpeed = nullptr;
    QAbstractButton* m_radioSpeed = nullptr;
    QAbstractButton* m_radioIndex = nullptr;
    QAbstractButton* m_radioWizard = nullptr;
    QIcon m_hIcon;

protected:
    void DoDataExchange();
    bool OnInitDialog() override;

private:
    void OnModeSpeed() { SelectMode(CalcMode::Speed); }
    void OnModeIndex() { SelectMode(CalcMode::Index); }
    void OnModeWizard() { SelectMode(CalcMode::Wizard); }
    // Marks the mode's button alone and enables the fields the mode reads.
    void SelectMode(CalcMode mode);
    CalcMode SelectedMode() const;
    void ShowOutcome(const CalcOutcome& outcome);

    bool m_bCalculating = false;
};
