#include "platform/shell.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {
namespace {

std::vector<std::string> SplitAtBlanks(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool IsWindowsExecutable(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    return in.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

// Finds a program on PATH, as a shell would, without running a shell.
std::string FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Collects children that have ended, so that programs started without
// waiting do not stay behind as zombies while we run.
void ReapFinishedChildren(std::vector<pid_t>& children)
{
    std::erase_if(children, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool Spawn(const std::vector<std::string>& argv, bool quiet, std::vector<pid_t>& children)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    children.push_back(pid);
    return true;
}

class SystemShellImpl final : public Shell {
public:
    std::string CurrentDirectory() override
    {
        std::error_code error;
        const std::filesystem::path cwd = std::filesystem::current_path(error);
        return error ? std::string() : cwd.string();
    }

    bool PathExists(const std::string& path) override
    {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0;
    }

    bool CreateFolder(const std::string& path) override { return ::mkdir(path.c_str(), 0755) == 0; }

    bool DeleteFile(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

    void Sleep(int milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    bool StartProgram(const std::string& program, const std::string& parameters) override
    {
        ReapFinishedChildren(m_children);
        // A bare name means the file in the current directory, as the wizard
        // expects; PATH is not searched for the program itself.
        const std::string path = program.find('/') == std::string::npos ? "./" + program : program;
        std::vector<std::string> argv{path};
        if (IsWindowsExecutable(path)) {
            const std::string wine = FindOnPath("wine");
            if (wine.empty())
                return false;
            argv.insert(argv.begin(), wine);
        }
        for (std::string& word : SplitAtBlanks(parameters))
            argv.push_back(std::move(word));
        return Spawn(argv, false, m_children);
    }

    void OpenFolder(const std::string& path) override
    {
        ReapFinishedChildren(m_children);
        const std::string opener = FindOnPath("xdg-open");
        if (!opener.empty())
            Spawn({opener, path}, true, m_children);
    }

private:
    std::vector<pid_t> m_children;
};

} // namespace

Shell& SystemShell()
{
    static SystemShellImpl shell;
    return shell;
}

} // namespace platform
