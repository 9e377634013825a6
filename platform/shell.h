#pragma once
// The operating-system services that the Finish action uses, behind one
// interface so that tests can put a recording fake in their place.
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/folder.h"

namespace platform {

// What creating a folder came to.
struct NewFolder {
    // Something of that name was there before the call: someone else's.
    bool existed = false;
    // The folder this call made, held; unheld when it made none.
    Folder folder;
};

// A started program, for asking whether it has ended.
using ProgramId = pid_t;

// A program started for a folder gets that folder open, as this descriptor,
// and the environment variable of this name says which descriptor it is: the
// program can work in the very folder it was started for, even when the
// folder's name has come to mean another one meanwhile.
inline constexpr int kHandedFolderDescriptor = 3;
inline constexpr const char* kFolderDescriptorVariable = "IGN_FOLDER_FD";

class Shell {
public:
    virtual ~Shell() = default;

    // The process's current directory.
    virtual std::string CurrentDirectory() = 0;
    // Whether a file, a folder or a link of that name exists.
    virtual bool PathExists(const std::string& path) = 0;
    // Creates a folder and holds it. Of two callers racing for one name only
    // one makes it; the other learns that it existed.
    virtual NewFolder CreateFolder(const std::string& path) = 0;
    virtual bool DeleteFile(const Folder& folder, const std::string& name) = 0;
    // Every pause of the Finish action; a window fills it with a wait that
    // keeps it responding.
    virtual void Sleep(int milliseconds) = 0;
    // Starts a program without waiting for it, its input empty and both its
    // output streams going into a new file `outputName` in `outputFolder`,
    // which it also gets open (kHandedFolderDescriptor).
    // The parameters are split into arguments at blanks; no shell sees them.
    // A bare program name means the file in the current directory. Only a
    // regular file is ever opened or started; a Windows executable (one that
    // starts with "MZ") is started through wine when wine is installed.
    // Nothing when it could not be started.
    virtual std::optional<ProgramId> StartProgram(const std::string& program, const std::string& parameters,
                                                  const Folder& outputFolder, const std::string& outputName) = 0;
    virtual bool ProgramEnded(ProgramId program) = 0;
    // Opens a folder in the desktop's file manager. A desktop without one is
    // not an error: the call then simply does nothing.
    virtual void OpenFolder(const std::string& path) = 0;
};


// The real services of this machine. Programs it started and that ended are
// collected as it goes, so that none stays behind as a zombie while it runs.
// One object serves one thread at a time.
class LocalShell : public Shell {
public:
    std::string CurrentDirectory() override;
    bool PathExists(const std::string& path) override;
    NewFolder CreateFolder(const std::string& path) override;
    bool DeleteFile(const Folder& folder, const std::string& name) override;
    // Blocks the calling thread.
    void Sleep(int milliseconds) override;
    std::optional<ProgramId> StartProgram(const std::string& program, const std::string& parameters,
                                          const Folder& outputFolder, const std::string& outputName) override;
    bool ProgramEnded(ProgramId program) override;
    void OpenFolder(const std::string& path) override;

private:
    std::vector<pid_t> m_children;
};

}  // namespace platform
