#pragma once
// The message of a failed action, or nothing for one that succeeded, so that
// a test compares a result with the message it expects in one line.
#include <optional>
#include <string>

#include "platform/expected.h"

inline std::optional<std::string> FailureOf(const platform::Expected<void>& result)
{
    return result ? std::nullopt : std::optional<std::string>(result.error());
}
