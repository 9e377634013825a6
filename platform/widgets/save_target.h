#pragma once
// The file a save dialog's choice is written to. A name that already exists is
// replaced only when the user says so; a link is never written through
// unseen: the question names where it leads, and a yes writes there.
#include <optional>
#include <string>

class QWidget;

namespace platform {

// The path to write for the user's choice, or nothing when the user declined.
// Save dialogs leave the question of replacing to this (no question of their
// own), so that it is asked once and about the file that will change.
std::optional<std::string> ConfirmedSaveTarget(QWidget* owner, const std::string& chosen, const std::string& caption);

}  // namespace platform
