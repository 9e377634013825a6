#include "platform/widgets/message_box.h"

#include <QLabel>
#include <QMessageBox>
#include <QString>

#include "platform/widgets/dialog_builder.h"

namespace platform {
namespace {
std::function<void(const MessageBoxCall&)>& Answerer()
{
    static std::function<void(const MessageBoxCall&)> answerer;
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

void SetMessageBoxAnswerer(std::function<void(const MessageBoxCall&)> answerer)
{
    Answerer() = std::move(answerer);
}

void MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned style)
{
    if (Answerer()) {
        Answerer()(MessageBoxCall{owner, text, caption, style});
        return;
    }
    QMessageBox box(style & kMbIconStop ? QMessageBox::Critical : QMessageBox::NoIcon, Qs(caption), {}, QMessageBox::Ok,
                    owner);
    box.setFont(DialogFont());
    box.setTextFormat(Qt::PlainText);  // a message is never markup
    box.setText(Qs(text));
    KeepTheCallersLines(box);
    box.exec();
}

}  // namespace platform
