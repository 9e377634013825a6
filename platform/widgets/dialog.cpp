#include "platform/widgets/dialog.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>

#include "platform/widgets/dialog_builder.h"

namespace platform {

CDialog::CDialog(DialogTemplate dialog, QWidget* parent) : QDialog(parent), m_template(std::move(dialog))
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(Qs(m_template.caption));
}

void CDialog::Create()
{
    if (m_created)
        return;
    m_created = true;
    BuildControls(this, m_template);
    OnInitDialog();
}

int CDialog::DoModal()
{
    Create();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return exec();
}

QWidget* CDialog::GetDlgItem(int id) const
{
    return ControlById(this, id);
}

void SetControlText(QWidget* control, const std::string& text)
{
    const QString value = Qs(text);
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(value);
    else if (auto* line = qobject_cast<QLineEdit*>(control))
        line->setText(value);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        edit->setPlainText(value);
}

std::string ControlText(const QWidget* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text().toStdString();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text().toStdString();
    if (auto* line = qobject_cast<const QLineEdit*>(control))
        return line->text().toStdString();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(control))
        return edit->toPlainText().toStdString();
    return {};
}

}  // namespace platform
