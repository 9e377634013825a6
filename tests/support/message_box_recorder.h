#pragma once
// Records every message box instead of showing it, for as long as it lives;
// a question is answered with `answer`, any other box with OK.
#include <vector>

#include "platform/widgets/message_box.h"

class MessageBoxRecorder {
public:
    MessageBoxRecorder()
    {
        platform::SetMessageBoxAnswerer([this](const platform::MessageBoxCall& call) {
            calls.push_back(call);
            return call.style & platform::kMbYesNo ? answer : platform::kIdOk;
        });
    }
    ~MessageBoxRecorder() { platform::SetMessageBoxAnswerer({}); }

    std::vector<platform::MessageBoxCall> calls;
    int answer = platform::kIdNo;
};
