#pragma once
// The welcome, microcontroller and modulator pages: fixed text, and on the two
// choice pages two radio buttons that write their settings field at the click.
#include <QAbstractButton>
#include <string>

#include "platform/widgets/property_page.h"
#include "wizard/pages/frame_state.h"

class CMasterDlg;

// The plain page protocol: Back and Next move the frame, Cancel and Finish
// close the wizard, and every show or hide applies the page's frame state.
class CIntroPage : public platform::CPropertyPage {
public:
    CIntroPage(platform::DialogTemplate dialog, FrameState state)
        : CPropertyPage(std::move(dialog)), m_frameState(std::move(state)) {}

    void OnCancel() override;
    int OnWizardBack() override;
    int OnWizardNext() override;
    int OnWizardFinish() override;

    std::string m_strText;

protected:
    void OnShowWindow(bool show) override;
    CMasterDlg* Frame() const;

private:
    FrameState m_frameState;
};

class CPage1 : public CIntroPage {
public:
    CPage1();

protected:
    bool OnInitDialog() override;
};

enum class ChoicePageField { McuType, ModulatorType };

// A page whose two radio buttons choose 0 or 1 for one settings field.
class CChoicePage : public CIntroPage {
public:
    CChoicePage(platform::DialogTemplate dialog, std::string caption, ChoicePageField field, const char* text);

    QAbstractButton* m_btnFirst = nullptr;
    QAbstractButton* m_btnSecond = nullptr;

protected:
    bool OnInitDialog() override;

private:
    void OnClick(int value);

    ChoicePageField m_field;
    const char* m_text;
};

class CPage2 : public CChoicePage {
public:
    CPage2();
};

class CPage3 : public CChoicePage {
public:
    CPage3();
};
