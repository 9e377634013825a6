#pragma once
// The additional functions page: which function each of the pins FUNC1 and
// FUNC2 switches on, with a description of each choice. A choice is stored in
// the settings at once; Next refuses the same function on both pins.
#include <QComboBox>
#include <string>

#include "wizard/pages/wizard_page.h"

// Descriptions of the functions; the protections share one, the rev limits
// another, and "no function" has none.
extern const char* const g_strInfoEngineStop;
extern const char* const g_strInfoWarming;
extern const char* const g_strInfoProtect;
extern const char* const g_strInfoOverrun;

class CPage5 : public CWizardPage {
public:
    static constexpr int kTemplateId = 201;
    static constexpr int kIdIntro = 1082;
    static constexpr int kIdFunction1 = 1108;
    static constexpr int kIdFunction2 = 1109;
    static constexpr int kIdInfo2 = 1119;
    static constexpr int kIdInfo1 = 1120;

    explicit CPage5(WizardFrame& frame);

    int OnWizardNext() override;
    // Selects the two functions in their lists, which stores them and shows
    // their descriptions.
    void ShowFunctions(std::int32_t function1, std::int32_t function2);

    QComboBox* m_cbFunction2 = nullptr;
    QComboBox* m_cbFunction1 = nullptr;
    std::string m_strIntro;
    std::string m_strFunction1Info;
    std::string m_strFunction2Info;

protected:
    bool OnInitDialog() override;

private:
    void OnSelchangeFunction1();
    void OnSelchangeFunction2();
    // Puts the intro and the two descriptions into their statics.
    void UpdateControls();
};
