#pragma once
// The welcome, microcontroller and modulator pages: fixed text, and on the two
// choice pages two radio buttons that write their settings field at the click.
#include <QAbstractButton>
#include <string>

#include "wizard/pages/wizard_page.h"

// A page of fixed text, shown in control kIdText.
class CIntroPage : public CWizardPage {
public:
    static constexpr int kIdText = 1082;
    // The two radio buttons of the choice pages.
    static constexpr int kIdFirst = 1083;
    static constexpr int kIdSecond = 1084;

    using CWizardPage::CWizardPage;

    std::string m_strText;
};

class CPage1 : public CIntroPage {
public:
    explicit CPage1(WizardFrame& frame);

protected:
    bool OnInitDialog() override;
};

enum class ChoicePageField { McuType, ModulatorType };

// A page whose two radio buttons choose 0 or 1 for one settings field.
class CChoicePage : public CIntroPage {
public:
    CChoicePage(WizardFrame& frame, platform::DialogTemplate dialog, std::string caption, ChoicePageField field,
                const char* text);

    QAbstractButton* m_btnFirst = nullptr;
    QAbstractButton* m_btnSecond = nullptr;

protected:
    bool OnInitDialog() override;

private:
    void OnClick(int value);
    std::int32_t& Field() const;

    ChoicePageField m_field;
    const char* m_text;
};

class CPage2 : public CChoicePage {
public:
    explicit CPage2(WizardFrame& frame);
};

class CPage3 : public CChoicePage {
public:
    explicit CPage3(WizardFrame& frame);
};
