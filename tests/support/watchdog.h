#pragma once
// Code that might block for ever, run where a hang fails the test instead of
// hanging the whole run: in a child process that is killed at a time limit.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace test_support {

// The text that `work` gives back, run in a child process of this one;
// nothing when the child did not end by itself within `limit` (it is then
// killed) or did not end normally.
std::optional<std::string> RunWithin(std::chrono::milliseconds limit, const std::function<std::string()>& work);

// For a child that checks permissions: as the superuser, whom no permission
// stops, becomes the unprivileged user "nobody". False when it cannot.
bool DropSuperuser();

}  // namespace test_support
