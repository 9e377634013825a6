#pragma once
// The operating-system services that the Finish action uses, behind one
// interface so that tests can put a recording fake in their place.
#include <string>

namespace platform {

class Shell {
public:
    virtual ~Shell() = default;

    // The process's current directory.
    virtual std::string CurrentDirectory() = 0;
    // Whether a file or a folder of that name exists.
    virtual bool PathExists(const std::string& path) = 0;
    virtual bool CreateFolder(const std::string& path) = 0;
    virtual bool DeleteFile(const std::string& path) = 0;
    virtual void Sleep(int milliseconds) = 0;
    // Starts a program without waiting for it. The parameters are split into
    // arguments at blanks; no shell sees them. A Windows executable (one that
    // starts with "MZ") is started through wine when wine is installed.
    virtual bool StartProgram(const std::string& program, const std::string& parameters) = 0;
    // Opens a folder in the desktop's file manager. A desktop without one is
    // not an error: the call then simply does nothing.
    virtual void OpenFolder(const std::string& path) = 0;
};

// The real services of this machine.
Shell& SystemShell();

} // namespace platform
