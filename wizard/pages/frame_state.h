#pragma once
// What a page sets on the wizard frame each time it is shown or hidden: the
// caption, which of the four buttons are visible and which one has the focus.
#include <string>

enum class FrameButton { Back, Next, Cancel, Finish };

struct FrameState {
    std::string caption;
    bool back = true;
    bool next = true;
    bool cancel = true;
    bool finish = false;
    FrameButton focus = FrameButton::Next;
};

// The states of the pages in the middle of the wizard and of its last page.
inline FrameState MiddlePageState(std::string caption)
{
    return FrameState{std::move(caption), true, true, true, false, FrameButton::Next};
}
inline FrameState LastPageState(std::string caption)
{
    return FrameState{std::move(caption), true, false, false, true, FrameButton::Finish};
}
