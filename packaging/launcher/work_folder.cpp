#include "packaging/launcher/work_folder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/format.h"
#include "project/project_folder.h"

using namespace project;

namespace launcher {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWorkFolderName = "Ignition";

// What the user reads when something fails: the path concerned, then the
// system's reason.
constexpr const char* kFolderFailed = "Не удалось создать рабочую папку\n%s\n(%s).";
constexpr const char* kNotAFolder = "Не удалось создать рабочую папку\n%s:\nпод этим именем уже есть файл.";
constexpr const char* kStandInFailed = "Не удалось положить программу MPASM.EXE в рабочую папку\n%s\n(%s).";
constexpr const char* kStandInUnreadable = "Не удалось прочитать программу, которая заменяет MPASM.EXE:\n%s\n(%s).";
constexpr const char* kEnterFailed = "Не удалось перейти в рабочую папку\n%s\n(%s).";
constexpr const char* kStartFailed = "Не удалось запустить программу\n%s\n(%s).";
constexpr const char* kFolderOfOther =
    "Рабочая папка\n%s\nпринадлежит другому пользователю; программы в ней не запускаются.";
constexpr const char* kFolderOpen =
    "Рабочую папку\n%s\nмогут изменять другие пользователи; программы в ней не запускаются.\n"
    "Снимите с неё право записи для группы и остальных (chmod go-w).";
constexpr const char* kAssemblerOfOther =
    "Программа\n%s\nпринадлежит другому пользователю, а мастер запускает её от вашего имени.";
constexpr const char* kAssemblerOpen =
    "Программу\n%s\nмогут изменять другие пользователи, а мастер запускает её от вашего имени.\n"
    "Снимите с неё право записи для группы и остальных (chmod go-w).";

// Beyond this the user-dirs tool's answer is no folder name.
constexpr std::size_t kLargestAnswer = 64 * 1024;

std::string Failure(const char* text, const fs::path& path, int error)
{
    return platform::Format(text, path.c_str(), std::strerror(error));
}

// Why Flintara must not work with this file or folder: someone else's, or
// one that others may change; empty when it is the user's own alone. Group
// write counts too: the group may hold other users.
std::string Trust(const struct stat& status, const fs::path& path, const char* ofOther, const char* open)
{
    if (status.st_uid != ::geteuid())
        return platform::Format(ofOther, path.c_str());
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return platform::Format(open, path.c_str());
    return {};
}

// Reads to the end; 0, or the errno of the failure.
int ReadAll(int fd, std::string& content)
{
    char buffer[8192];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            content.append(buffer, static_cast<std::size_t>(n));
    return n < 0 ? errno : 0;
}

int ReadWhole(const fs::path& path, std::string& content)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ReadAll(fd, content);
    ::close(fd);
    return error;
}

int WriteWhole(int fd, const std::string& content)
{
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Creating MPASM.EXE exclusively is the test for its presence that no other
// copy of it can slip past; a copy that fails half way is removed again. An
// MPASM.EXE already there is looked at where it leads, since that is what
// Flintara starts.
std::string PutStandIn(WorkFolder& folder, const fs::path& standIn)
{
    const fs::path target = folder.Path() / kAssemblerName;
    const int fd = ::openat(folder.Descriptor(), kAssemblerName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    if (fd < 0 && errno == EEXIST) {
        struct stat status {};
        if (::fstatat(folder.Descriptor(), kAssemblerName, &status, 0) != 0)
            return {};  // a link to nothing: Flintara says it cannot start it
        return Trust(status, target, kAssemblerOfOther, kAssemblerOpen);
    }
    if (fd < 0)
        return Failure(kStandInFailed, folder.Path(), errno);
    folder.NoteStandInMade();
    std::string content;
    std::string failure;
    if (const int error = ReadWhole(standIn, content))
        failure = Failure(kStandInUnreadable, standIn, error);
    else if (const int error = WriteWhole(fd, content))
        failure = Failure(kStandInFailed, folder.Path(), error);
    if (::close(fd) != 0 && failure.empty())
        failure = Failure(kStandInFailed, folder.Path(), errno);
    return failure;
}

// Runs a program found on PATH, its input empty and its error output
// discarded, in a process group of its own: what it printed, when it ended
// with status 0 within limitMs; nothing otherwise. The group is ended before
// this returns, so that nothing it started stays behind.
std::optional<std::string> OutputWithin(const std::vector<std::string>& argv, int limitMs)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, arguments[0], &actions, &attributes, arguments.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return std::nullopt;
    }

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    const auto msLeft = [&] {
        return static_cast<int>(
            std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    std::string output;
    bool whole = false;
    for (char buffer[4096]; !whole && output.size() <= kLargestAnswer && msLeft() > 0;) {
        pollfd readable{ends[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, msLeft());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0)
            whole = true;
        else if (errno != EINTR)
            break;
    }
    ::close(ends[0]);
    // Its end is only looked at, not collected, until the group is ended:
    // till then its number cannot pass to another process or group.
    bool ended = false;
    while (!ended) {
        siginfo_t info{};
        ended = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
        if (ended || msLeft() == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!whole || !ended || output.size() > kLargestAnswer || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

}  // namespace

WorkFolder::WorkFolder(fs::path path, int fd, bool madeFolder)
    : m_path(std::move(path)), m_fd(fd), m_madeFolder(madeFolder)
{
}

WorkFolder::~WorkFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)), m_madeFolder(other.m_madeFolder),
      m_madeStandIn(other.m_madeStandIn)
{
}

void WorkFolder::TakeBack() const
{
    if (m_madeStandIn)
        ::unlinkat(m_fd, kAssemblerName, 0);
    if (m_madeFolder)
        ::rmdir(m_path.c_str());
}

fs::path HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? fs::path(entry->pw_dir) : fs::path();
}

std::optional<fs::path> AskDocumentsFolder(int limitMs)
{
    std::optional<std::string> answer = OutputWithin({"xdg-user-dir", "DOCUMENTS"}, limitMs);
    if (!answer)
        return std::nullopt;  // not installed, failed or silent
    if (!answer->empty() && answer->back() == '\n')
        answer->pop_back();
    if (answer->empty() || answer->front() != '/')
        return std::nullopt;
    return fs::path(*answer);
}

fs::path ChooseWorkFolder(const fs::path& home, const std::optional<fs::path>& documents)
{
    std::error_code error;
    if (documents && fs::is_directory(*documents, error) && !fs::equivalent(*documents, home, error))
        return *documents / kWorkFolderName;
    return home / kWorkFolderName;
}

std::string CheckStartable(const fs::path& program)
{
    struct stat status {};
    if (::stat(program.c_str(), &status) != 0)
        return Failure(kStartFailed, program, errno);
    if (!S_ISREG(status.st_mode))
        return Failure(kStartFailed, program, S_ISDIR(status.st_mode) ? EISDIR : EACCES);
    if (::faccessat(AT_FDCWD, program.c_str(), X_OK, AT_EACCESS) != 0)
        return Failure(kStartFailed, program, errno);
    return {};
}

platform::Expected<WorkFolder> PrepareWorkFolder(const fs::path& folder, const fs::path& standIn)
{
    // Made writable by the user alone, whatever the umask lets the group do.
    const bool made = ::mkdir(folder.c_str(), 0755) == 0;
    if (!made && errno != EEXIST)
        return platform::Unexpected(Failure(kFolderFailed, folder, errno));
    // Held from here on, so that the folder checked is the one entered; a
    // link to a folder is followed, as the user may keep the work elsewhere.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (made)
            ::rmdir(folder.c_str());
        return platform::Unexpected(error == ENOTDIR ? platform::Format(kNotAFolder, folder.c_str())
                                                     : Failure(kFolderFailed, folder, error));
    }
    WorkFolder work(folder, fd, made);
    struct stat status {};
    std::string failure = ::fstat(fd, &status) != 0 ? Failure(kFolderFailed, folder, errno)
                                                    : Trust(status, folder, kFolderOfOther, kFolderOpen);
    if (failure.empty())
        failure = PutStandIn(work, standIn);
    if (failure.empty())
        return work;
    work.TakeBack();
    return platform::Unexpected(failure);
}

std::string StartIn(const WorkFolder& folder, const fs::path& program)
{
    if (::fchdir(folder.Descriptor()) != 0) {
        const int error = errno;
        folder.TakeBack();
        return Failure(kEnterFailed, folder.Path(), error);
    }
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), argv);
    const int error = errno;
    folder.TakeBack();
    return Failure(kStartFailed, program, error);
}

}  // namespace launcher
