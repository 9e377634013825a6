#pragma once
// Modal message boxes owned by a window: a message with OK, or a question
// with Yes and No. Tests install an answerer: every box is then recorded and
// answered at once, without a modal loop.
#include <functional>
#include <string>

class QWidget;

namespace platform {

// Styles: a plain OK box, or OK with the stop sign; Yes and No instead of OK,
// with the question mark.
constexpr unsigned kMbOk = 0x00;
constexpr unsigned kMbYesNo = 0x04;
constexpr unsigned kMbIconStop = 0x10;
constexpr unsigned kMbIconQuestion = 0x20;

// The button that closed a box; closing a question any other way is No.
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

struct MessageBoxCall {
    QWidget* owner = nullptr;
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
    unsigned style = kMbOk;
};

// Shows the box and returns, when the user closed it, the button that did.
int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned style);

// With an answerer set, MessageBox hands the call to it instead of showing a
// window, and returns its answer. Pass an empty function to show real boxes
// again.
void SetMessageBoxAnswerer(std::function<int(const MessageBoxCall&)> answerer);

}  // namespace platform
