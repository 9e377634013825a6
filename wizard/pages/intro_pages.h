#pragma once
// The welcome, microcontroller and modulator pages: fixed text, and on the two
// choice pages two radio buttons that write their settings field at the click.
// The welcome page also offers to start from an earlier project.
#include <QAbstractButton>
#include <string>

#include "wizard/pages/project_chooser.h"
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
    static constexpr int kTemplateId = 197;
    static constexpr int kIdLoadProject = 1085;

    // chooser asks the user for the project that the load button loads.
    CPage1(WizardFrame& frame, ProjectChooser& chooser);

    // Reads the project in a folder or file. When it is accepted, every page
    // shows its choices and the wizard moves on to the microcontroller page;
    // otherwise a message says why and nothing changes. A source edited by
    // hand is accepted only when the user, told which lines differ and that
    // Finish makes a new project without them, chooses to go on.
    void LoadProject(const std::string& folderOrFile);

protected:
    bool OnInitDialog() override;

private:
    void OnLoadProject();

    ProjectChooser& m_chooser;
};

enum class ChoicePageField { McuType, ModulatorType };

// A page whose two radio buttons choose 0 or 1 for one settings field.
class CChoicePage : public CIntroPage {
public:
    CChoicePage(WizardFrame& frame, platform::DialogTemplate dialog, std::string caption, ChoicePageField field,
                const char* text);

    QAbstractButton* m_btnFirst = nullptr;
    QAbstractButton* m_btnSecond = nullptr;

    // Shows the choice 0 or 1 and stores it, as a click on its button does.
    void ShowChoice(int value) { OnClick(value); }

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
    static constexpr int kTemplateId = 198;
    explicit CPage2(WizardFrame& frame);
};

class CPage3 : public CChoicePage {
public:
    static constexpr int kTemplateId = 199;
    explicit CPage3(WizardFrame& frame);
};
