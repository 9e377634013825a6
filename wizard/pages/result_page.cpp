#include "wizard/pages/result_page.h"

#include <QApplication>
#include <ctime>

#include "platform/shell.h"
#include "platform/widgets/message_box.h"
#include "wizard/generator/project_generator.h"
#include "wizard/generator/settings_summary.h"

using platform::ControlKind;

namespace {

const char* const kIntro =
    "Все сведения необходимые для создания файлов с исходным текстом программы (ignition.asm) \n"
    "и прошивки микроконтроллера (ignition.hex) собраны.";

const platform::DialogTemplate kResultTemplate{202, 368, 170, "", {
    {CPage6::kIdIntro, ControlKind::StaticText, {4, 4, 360, 16}, "Страница 6"},
    {CPage6::kIdSummary, ControlKind::MultiLineEdit, {4, 25, 360, 142}, "",
     platform::kReadOnly | platform::kVScroll | platform::kTabStop},
}};

std::string WithCrLf(const std::string& text)
{
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

std::tm LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

} // namespace

CPage6::CPage6(WizardFrame& frame) : CWizardPage(frame, kResultTemplate, LastPageState("Сохранение результата")) {}

bool CPage6::OnInitDialog()
{
    UpdateControls();
    return true;
}

void CPage6::OnShowWindow(bool show)
{
    CWizardPage::OnShowWindow(show);
    if (!show)
        return;
    // Rebuilt on every show, so it reflects changes made after going back.
    m_strIntro = kIntro;
    m_strSummary = WithCrLf(BuildSettingsSummary(m_pMasterDlg->Settings(), m_pMasterDlg->Curves()));
    UpdateControls();
}

void CPage6::UpdateControls()
{
    SetDlgItemText(kIdIntro, m_strIntro);
    SetDlgItemText(kIdSummary, m_strSummary);
}

int CPage6::GenerateProject()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<std::string> failure = ::GenerateProject(platform::SystemShell(), m_pMasterDlg->Settings(),
                                                                 m_pMasterDlg->Curves(), LocalTimeNow());
    QApplication::restoreOverrideCursor();
    if (failure)
        platform::MessageBox(this, *failure, "Ошибка", platform::kMbIconStop);
    m_pMasterDlg->CloseWizard();
    return 0;
}
