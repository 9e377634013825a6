#include "platform/widgets/message_box.h"

#include <QLabel>
#include <QMessageBox>
#include <QString>

#include "platform/widgets/dialog_builder.h"

namespace platform {
namespace {
std::function<int(const MessageBoxCall&)>& Answerer()
{
    static std::function<int(const MessageBoxCall&)> answerer;
    return answerer;
}

// A message box wraps long text at a width of its own choosing; the programs'
// messages are broken into lines by their authors, so the text gets the width
// of its longest line.
void KeepTheCallersLines(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    label->setWordWrap(false);
    label->setMinimumWidth(label->sizeHint().width());
}

}  // namespace

void SetMessageBoxAnswerer(std::function<int(const MessageBoxCall&)> answerer)
{
    Answerer() = std::move(answerer);
}

int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned style)
{
    if (Answerer())
        return Answerer()(MessageBoxCall{owner, text, caption, style});
    const bool question = (style & kMbYesNo) != 0;
    const QMessageBox::Icon icon = style & kMbIconStop       ? QMessageBox::Critical
                                   : style & kMbIconQuestion ? QMessageBox::Question
                                                             : QMessageBox::NoIcon;
    QMessageBox box(icon, Qs(caption), {}, question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    if (question) {
        // Enter or Escape never changes anything by accident.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    }
    box.setFont(DialogFont());
    box.setTextFormat(Qt::PlainText);  // a message is never markup
    box.setText(Qs(text));
    KeepTheCallersLines(box);
    const int pressed = box.exec();
    return !question ? kIdOk : pressed == QMessageBox::Yes ? kIdYes : kIdNo;
}

}  // namespace platform
