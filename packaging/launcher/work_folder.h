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

// How long the desktop's user-dirs tool may take to answer; after that it is
// ended and the home folder's work folder taken.
inline constexpr int kUserDirsToolLimitMs = 3000;

// The user's home folder: HOME when it names an absolute path, else the
// password database's entry; empty when neither names one.
std::filesystem::path HomeFolder();

// The documents folder that the desktop's user-dirs tool names; none when the
// tool is not installed, answers nothing usable or nothing within limitMs.
// The tool and whatever it started are ended before this returns.
std::optional<std::filesystem::path> AskDocumentsFolder(int limitMs = kUserDirsToolLimitMs);

// "Ignition" in the documents folder when that names an existing folder other
// than the home folder itself, else "Ignition" in the home folder.
std::filesystem::path ChooseWorkFolder(const std::filesystem::path& home,
                                       const std::optional<std::filesystem::path>& documents);

// The text for the user when the program cannot be started (missing, not a
// file, not executable); empty when it can.
std::string CheckStartable(const std::filesystem::path& program);

// A prepared work folder, held open, and what preparing it made.
class WorkFolder {
public:
    WorkFolder(std::filesystem::path path, int fd, bool madeFolder);
    ~WorkFolder();
    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&&) = delete;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    int Descriptor() const { return m_fd; }
    void NoteStandInMade() { m_madeStandIn = true; }
    // Removes what preparing made: the stand-in, then the folder.
    void TakeBack() const;

private:
    std::filesystem::path m_path;
    int m_fd = -1;
    bool m_madeFolder = false;
    bool m_madeStandIn = false;
};

// Creates the folder when it is missing and puts a copy of the stand-in into
// it as MPASM.EXE when no MPASM.EXE is there; an assembler the user put there
// stays as it is. The folder and an MPASM.EXE there must be the user's own
// and writable by nobody else, since Flintara runs that MPASM.EXE as the
// user. A failure carries the text for the user and leaves nothing that this
// call made.
platform::Expected<WorkFolder> PrepareWorkFolder(const std::filesystem::path& folder,
                                                 const std::filesystem::path& standIn);

// Replaces this process with the program, started in the folder. Returns only
// on failure, with the text for the user, having taken back what preparing
// the folder made.
std::string StartIn(const WorkFolder& folder, const std::filesystem::path& program);

}  // namespace launcher
