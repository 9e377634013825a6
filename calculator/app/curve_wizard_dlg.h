#pragma once
// The curve wizard's window: one speed at a time, the advance angles the
// firmware can realise there, and "Далее >>" to take the selected one. It
// answers the wizard run of the calculation step by step, as the user picks.
#include <QEventLoop>
#include <optional>
#include <string>

#include "calculator/arithmetic/curve_wizard.h"
#include "platform/widgets/dialog.h"

class QComboBox;
class QPushButton;

// The wizard run as its window sees it. The calculation owns it and lends it
// to the window for one run.
struct CurveWizardData {
    int currentStep = 0;                // step on show, from 0
    int stepCount = 0;                  // steps in this run
    std::optional<int> chosenPosition;  // list position taken at the step on show; none after Cancel
};

class CCurveWizardDlg : public platform::CDialog, public CurveStepChooser {
    Q_OBJECT
public:
    static constexpr int kIdNext = 1004;
    static constexpr int kIdSpeedText = 1013;
    static constexpr int kIdAngle = 1014;

    CCurveWizardDlg(CurveWizardData* pData, QWidget* parent);

    // Shows the step (opening the window at the first one) and waits until
    // the user takes an angle or cancels.
    std::optional<int> Choose(const CurveWizardStep& step) override;

    QComboBox* m_comboAngle = nullptr;
    QPushButton* m_buttonNext = nullptr;
    std::string m_strSpeedText;
    CurveWizardData* m_pData;

protected:
    void DoDataExchange();
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnOK();

private:
    void OnNext();
    void ShowStep(const CurveWizardStep& step);
    void Open();

    QEventLoop m_loop;  // runs while a step waits for the user
};
