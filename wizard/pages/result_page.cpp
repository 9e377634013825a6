#include "wizard/pages/result_page.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <ctime>

#include "platform/shell.h"
#include "platform/widgets/message_box.h"
#include "project/source/settings_summary.h"
#include "wizard/generator/project_generator.h"

using namespace project;

using platform::ControlKind;

namespace {

const char* const kIntro =
    "Все сведения необходимые для создания файлов с исходным текстом программы (ignition.asm) \n"
    "и прошивки микроконтроллера (ignition.hex) собраны.";

// clang-format off
const platform::DialogTemplate kResultTemplate{CPage6::kTemplateId, 368, 170, "", {
    {CPage6::kIdIntro, ControlKind::StaticText, {4, 4, 360, 16}, "Страница 6"},
    {CPage6::kIdSummary, ControlKind::MultiLineEdit, {4, 25, 360, 142}, "",
     platform::kReadOnly | platform::kVScroll | platform::kTabStop},
}};
// clang-format on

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

// The machine's services, with every pause of Finish spent in an event loop:
// the window keeps painting and moving while the assembler runs.
class ResponsiveShell final : public platform::LocalShell {
public:
    void Sleep(int milliseconds) override
    {
        QEventLoop wait;
        QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
        wait.exec();
    }
};

}  // namespace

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
    // The window answers events while Finish waits; with the frame disabled
    // its buttons and keys do nothing, and OnCancel refuses the close box.
    if (m_bFinishing)
        return 0;
    m_bFinishing = true;
    QWidget* const frame = window();
    frame->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ResponsiveShell shell;
    const platform::Expected<void> made =
        ::GenerateProject(shell, m_pMasterDlg->Settings(), m_pMasterDlg->Curves(), LocalTimeNow());
    QApplication::restoreOverrideCursor();
    frame->setEnabled(true);
    if (!made)
        platform::MessageBox(this, made.error(), "Ошибка", platform::kMbIconStop);
    m_pMasterDlg->CloseWizard();
    m_bFinishing = false;
    return 0;
}

void CPage6::OnCancel()
{
    if (!m_bFinishing)
        CWizardPage::OnCancel();
}
