#pragma once
// The work folder that Flintara runs in when it is started from the desktop's
// menu. Programs started from a menu run in the home folder, where the wizard
// would scatter its project folders and find no assembler; this does for the
// user what run.sh does in a terminal: a folder of its own, with the gpasm
// stand-in there as MPASM.EXE.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/expected.h"

namespace launcher {

// The user's home folder: HOME when it names an absolute path, else the
// password database's entry; empty when neither names one.
std::filesystem::path HomeFolder();

// The documents folder that the desktop's user-dirs tool names; none when the
// tool is not installed or answers nothing usable.
std::optional<std::filesystem::path> AskDocumentsFolder();

// "Ignition" in the documents folder when that names an existing folder other
// than the home folder itself, else "Ignition" in the home folder.
std::filesystem::path ChooseWorkFolder(const std::filesystem::path& home,
                                       const std::optional<std::filesystem::path>& documents);

// Creates the folder when it is missing and puts a copy of the stand-in into
// it as MPASM.EXE when no MPASM.EXE is there; an assembler the user put there
// stays as it is. A failure carries the text for the user and leaves nothing
// that this call made.
platform::Expected<void> PrepareWorkFolder(const std::filesystem::path& folder, const std::filesystem::path& standIn);

// Replaces this process with the program, started in the folder. Returns only
// on failure, with the text for the user.
std::string StartIn(const std::filesystem::path& folder, const std::filesystem::path& program);

}  // namespace launcher
