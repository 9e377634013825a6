#include "platform/widgets/message_box.h"

#include <QMessageBox>
#include <QString>

namespace platform {
namespace {
std::function<void(const MessageBoxCall&)>& Answerer()
{
    static std::function<void(const MessageBoxCall&)> answerer;
    return answerer;
}
} // namespace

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
    QMessageBox box(style & kMbIconStop ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok, owner);
    box.exec();
}

} // namespace platform
