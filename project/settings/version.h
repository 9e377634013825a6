#pragma once

namespace project {

// The version of the firmware and of the wizard: the welcome page shows it and
// the source writer puts it into the header of every generated file.
inline constexpr const char* kVersion = "2.0";

}  // namespace project
