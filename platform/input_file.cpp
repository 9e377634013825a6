#include "platform/input_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A descriptor closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// The first folder on the way to `file` that may not be entered, if one is
// the reason the file cannot be opened.
std::optional<std::filesystem::path> ClosedFolderOnTheWay(const std::filesystem::path& file)
{
    std::filesystem::path folder;
    for (const std::filesystem::path& part : file.parent_path()) {
        folder /= part;
        if (::access(folder.c_str(), X_OK) != 0 && errno == EACCES)
            return folder;
    }
    return std::nullopt;
}

std::string CannotOpen(const std::filesystem::path& file, int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "такого файла нет";
    case EACCES:
    case EPERM:
        if (const std::optional<std::filesystem::path> folder = ClosedFolderOnTheWay(file))
            return "нет доступа: в папку «" + folder->string() + "» на пути к файлу не разрешено входить";
        return "нет доступа: файл не разрешено читать";
    case ELOOP:
        return "ссылки на пути к файлу ведут по кругу";
    default:
        return "файл не удаётся открыть";
    }
}

// What a descriptor stands for, when it is not a regular file.
std::string NotRegular(mode_t mode)
{
    if (S_ISDIR(mode))
        return "это не обычный файл, а папка";
    if (S_ISFIFO(mode))
        return "это не обычный файл, а именованный канал";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "это не обычный файл, а устройство";
    if (S_ISSOCK(mode))
        return "это не обычный файл, а сокет";
    return "это не обычный файл";
}

}  // namespace

Expected<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t sizeLimit,
                                    const std::string& tooLarge)
{
    // Not waiting: opening a pipe to read, or some devices, would otherwise
    // block until another program comes to the other end.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0)
        return Unexpected(CannotOpen(file, errno));
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0)
        return Unexpected("файл не удаётся прочитать");
    if (!S_ISREG(status.st_mode))
        return Unexpected(NotRegular(status.st_mode));
    if (static_cast<std::uintmax_t>(status.st_size) > sizeLimit)
        return Unexpected(tooLarge);
    // Read up to a byte beyond the limit, since the file may grow meanwhile.
    std::string bytes;
    char chunk[16 * 1024];
    while (bytes.size() <= sizeLimit) {
        const ssize_t got = ::read(fd.Get(), chunk, std::min(sizeof chunk, sizeLimit + 1 - bytes.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Unexpected("файл не удаётся прочитать");
        if (got == 0)
            return bytes;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return Unexpected(tooLarge);
}

}  // namespace platform
