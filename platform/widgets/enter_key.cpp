#include "platform/widgets/enter_key.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

namespace platform {
namespace {

bool IsPopup(const QWidget* window)
{
    return window->windowType() == Qt::Popup;
}
bool IsMessageBox(const QWidget* window)
{
    return qobject_cast<const QMessageBox*>(window) != nullptr;
}
bool IsFileDialog(const QWidget* window)
{
    return qobject_cast<const QFileDialog*>(window) != nullptr;
}

// The windows in which Enter does what it does in every other program.
constexpr bool (*kWindowsKeepingEnter[])(const QWidget*) = {IsPopup, IsMessageBox, IsFileDialog};

}  // namespace

bool IsEnterKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool EnterIsTheProgramsOwn(const QObject* target)
{
    const auto* widget = qobject_cast<const QWidget*>(target);
    if (!widget)
        return false;
    const QWidget* window = widget->window();
    for (const auto keepsEnter : kWindowsKeepingEnter)
        if (keepsEnter(window))
            return false;
    return true;
}

}  // namespace platform
