#include "platform/widgets/property_page.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/widgets/dialog.h"
#include "platform/widgets/dialog_builder.h"

namespace platform {

void CPropertyPage::Create(QWidget* parent)
{
    setParent(parent);
    setVisible(false);
    BuildControls(this, m_template);
    OnInitDialog();
}

void CPropertyPage::ShowWindow(bool show)
{
    setVisible(show);
    OnShowWindow(show);
}

QWidget* CPropertyPage::GetDlgItem(int id) const
{
    return ControlById(this, id);
}

void CPropertyPage::SetDlgItemText(int id, const std::string& text)
{
    SetControlText(GetDlgItem(id), text);
}

}  // namespace platform
