#pragma once
// Records every message box instead of showing it, for as long as it lives.
#include <vector>

#include "platform/widgets/message_box.h"

class MessageBoxRecorder {
public:
    MessageBoxRecorder()
    {
        platform::SetMessageBoxAnswerer([this](const platform::MessageBoxCall& call) { calls.push_back(call); });
    }
    ~MessageBoxRecorder() { platform::SetMessageBoxAnswerer({}); }

    std::vector<platform::MessageBoxCall> calls;
};
