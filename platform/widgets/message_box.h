#pragma once
// Modal message boxes owned by a window. Tests install an answerer: every box
// is then recorded and answered at once, without a modal loop.
#include <functional>
#include <string>

class QWidget;

namespace platform {

// Styles: a plain OK box, or OK with the stop sign.
constexpr unsigned kMbOk = 0x00;
constexpr unsigned kMbIconStop = 0x10;

struct MessageBoxCall {
    QWidget* owner = nullptr;
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
    unsigned style = kMbOk;
};

// Shows the box and returns when the user closed it.
void MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned style);

// With an answerer set, MessageBox hands the call to it instead of showing a
// window. Pass an empty function to show real boxes again.
void SetMessageBoxAnswerer(std::function<void(const MessageBoxCall&)> answerer);

}  // namespace platform
