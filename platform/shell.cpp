#include "platform/shell.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

enum class ProgramKind { NotAProgram, Native, Windows };

// Only a regular file is looked into: opening a pipe or a terminal to read it
// could wait for ever. The file is opened without blocking and checked again
// once open, in case it was swapped in between.
ProgramKind KindOfProgram(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return ProgramKind::NotAProgram;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return ProgramKind::Native;  // perhaps executable without being readable; the start decides
    char magic[2] = {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const bool windows = regular && ::read(fd, magic, 2) == 2 && magic[0] == 'M' && magic[1] == 'Z';
    ::close(fd);
    if (!regular)
        return ProgramKind::NotAProgram;
    return windows ? ProgramKind::Windows : ProgramKind::Native;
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

// Collects children that have ended.
void ReapFinishedChildren(std::vector<pid_t>& children)
{
    std::erase_if(children, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// This process's environment without any entry naming a handed folder, then
// the entry that names it.
std::vector<std::string> EnvironmentNamingFolder()
{
    const std::string prefix = std::string(kFolderDescriptorVariable) + "=";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (!std::string_view(*entry).starts_with(prefix))
            environment.emplace_back(*entry);
    environment.push_back(prefix + std::to_string(kHandedFolderDescriptor));
    return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts argv[0] (a path; PATH is not searched) with empty input, its output
// into `output` and its error output into `errors`, each into nothing when it
// is -1, and the folder open as kHandedFolderDescriptor unless it is -1. A
// file that is no program, a script without "#!" among them, is not started.
std::optional<pid_t> Spawn(std::vector<std::string> argv, int output, int errors, std::vector<pid_t>& children,
                           int folder = -1)
{
    std::vector<std::string> environment = folder >= 0 ? EnvironmentNamingFolder() : std::vector<std::string>{};
    const std::vector<char*> args = Pointers(argv);
    const std::vector<char*> envp = Pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    for (const auto& [target, stream] : {std::pair{output, STDOUT_FILENO}, std::pair{errors, STDERR_FILENO}}) {
        if (target < 0)
            posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", O_WRONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, target, stream);
    }
    // dup2 leaves the copy open across exec, even onto the same number.
    if (folder >= 0)
        posix_spawn_file_actions_adddup2(&actions, folder, kHandedFolderDescriptor);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), folder >= 0 ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return std::nullopt;
    children.push_back(pid);
    return pid;
}

}  // namespace

std::string LocalShell::CurrentDirectory()
{
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    return error ? std::string() : cwd.string();
}

bool LocalShell::PathExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

NewFolder LocalShell::CreateFolder(const std::string& path)
{
    // mkdir either makes the folder or fails; the folder is held at once, so
    // that what happens to its name afterwards cannot redirect our files.
    if (::mkdir(path.c_str(), 0755) != 0)
        return {errno == EEXIST, Folder()};
    return {false, Folder::Hold(path)};
}

bool LocalShell::DeleteFile(const Folder& folder, const std::string& name)
{
    return folder.RemoveFile(name);
}

void LocalShell::Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::optional<ProgramId> LocalShell::StartProgram(const std::string& program, const std::string& parameters,
                                                  const Folder& outputFolder, const std::string& outputName)
{
    ReapFinishedChildren(m_children);
    // A bare name means the file in the current directory, as the wizard
    // expects; PATH is not searched for the program itself.
    const std::string path = program.find('/') == std::string::npos ? "./" + program : program;
    std::vector<std::string> argv{path};
    switch (KindOfProgram(path)) {
    case ProgramKind::NotAProgram:
        return std::nullopt;
    case ProgramKind::Windows: {
        const std::string wine = FindOnPath("wine");
        if (wine.empty())
            return std::nullopt;
        argv.insert(argv.begin(), wine);
        break;
    }
    case ProgramKind::Native:
        break;
    }
    for (std::string& word : SplitAtBlanks(parameters))
        argv.push_back(std::move(word));

    const int output = outputFolder.CreateNewFile(outputName);
    if (output < 0)
        return std::nullopt;
    const std::optional<pid_t> started = Spawn(argv, output, output, m_children, outputFolder.Descriptor());
    ::close(output);
    return started;
}

bool LocalShell::ProgramEnded(ProgramId program)
{
    const auto child = std::ranges::find(m_children, program);
    if (child == m_children.end())
        return true;  // collected already
    if (::waitpid(program, nullptr, WNOHANG) == 0)
        return false;
    m_children.erase(child);
    return true;
}

void LocalShell::OpenFolder(const std::string& path)
{
    ReapFinishedChildren(m_children);
    const std::string opener = FindOnPath("xdg-open");
    if (!opener.empty())
        Spawn({opener, path}, -1, -1, m_children);
}

}  // namespace platform
