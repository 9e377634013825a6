#include "packaging/launcher/work_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/format.h"
#include "platform/shell.h"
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

std::string Failure(const char* text, const fs::path& path, int error)
{
    return platform::Format(text, path.c_str(), std::strerror(error));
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
// copy of it can slip past; a copy that fails half way is removed again.
std::string PutStandIn(const fs::path& folder, const fs::path& standIn)
{
    const fs::path target = folder / kAssemblerName;
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    if (fd < 0)
        return errno == EEXIST ? std::string() : Failure(kStandInFailed, folder, errno);
    std::string content;
    std::string failure;
    if (const int error = ReadWhole(standIn, content))
        failure = Failure(kStandInUnreadable, standIn, error);
    else if (const int error = WriteWhole(fd, content))
        failure = Failure(kStandInFailed, folder, error);
    if (::close(fd) != 0 && failure.empty())
        failure = Failure(kStandInFailed, folder, errno);
    if (!failure.empty())
        ::unlink(target.c_str());
    return failure;
}

}  // namespace

fs::path HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? fs::path(entry->pw_dir) : fs::path();
}

std::optional<fs::path> AskDocumentsFolder()
{
    std::optional<std::string> answer = platform::OutputOfProgram({"xdg-user-dir", "DOCUMENTS"});
    if (!answer)
        return std::nullopt;  // not installed, or it failed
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

platform::Expected<void> PrepareWorkFolder(const fs::path& folder, const fs::path& standIn)
{
    const bool made = ::mkdir(folder.c_str(), 0777) == 0;
    if (!made && errno != EEXIST)
        return platform::Unexpected(Failure(kFolderFailed, folder, errno));
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return platform::Unexpected(platform::Format(kNotAFolder, folder.c_str()));
    const std::string failure = PutStandIn(folder, standIn);
    if (failure.empty())
        return {};
    if (made)
        ::rmdir(folder.c_str());
    return platform::Unexpected(failure);
}

std::string StartIn(const fs::path& folder, const fs::path& program)
{
    if (::chdir(folder.c_str()) != 0)
        return Failure(kEnterFailed, folder, errno);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), argv);
    return Failure(kStartFailed, program, errno);
}

}  // namespace launcher
