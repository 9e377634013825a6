#include "platform/folder.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

Folder::~Folder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Folder::Folder(Folder&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

Folder& Folder::operator=(Folder&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

Folder Folder::Hold(const std::string& path)
{
    Folder folder;
    folder.m_path = path;
    folder.m_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return folder;
}

bool Folder::IsStillAtItsPath() const
{
    struct stat held {
    }, named{};
    return m_fd >= 0 && ::fstat(m_fd, &held) == 0 && ::lstat(m_path.c_str(), &named) == 0 && S_ISDIR(named.st_mode) &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

int Folder::CreateNewFile(const std::string& name) const
{
    return ::openat(m_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool Folder::RemoveFile(const std::string& name) const
{
    return ::unlinkat(m_fd, name.c_str(), 0) == 0;
}

bool Folder::Rename(const std::string& from, const std::string& to) const
{
    return ::renameat(m_fd, from.c_str(), m_fd, to.c_str()) == 0;
}

bool Folder::HasEntry(const std::string& name) const
{
    struct stat st {};
    return ::fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Folder::HasRegularFile(const std::string& name) const
{
    struct stat st {};
    return ::fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

namespace {

// Reads size bytes at from; fewer when the file shrank meanwhile.
std::string ReadAt(int fd, off_t from, off_t size)
{
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, from + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace

int Folder::OpenRegular(const std::string& name, off_t& size) const
{
    // Non-blocking, so that a pipe put in the file's place cannot stall us
    // before the check below turns it away.
    const int fd = ::openat(m_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    size = st.st_size;
    return fd;
}

std::string Folder::ReadTail(const std::string& name, std::size_t maxBytes) const
{
    off_t size = 0;
    const int fd = OpenRegular(name, size);
    if (fd < 0)
        return {};
    const off_t from = size > static_cast<off_t>(maxBytes) ? size - static_cast<off_t>(maxBytes) : 0;
    std::string tail = ReadAt(fd, from, size - from);
    ::close(fd);
    return tail;
}

std::optional<std::string> Folder::ReadFile(const std::string& name, std::size_t maxBytes) const
{
    off_t size = 0;
    const int fd = OpenRegular(name, size);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> bytes;
    if (size <= static_cast<off_t>(maxBytes))
        bytes = ReadAt(fd, 0, size);
    ::close(fd);
    return bytes;
}

}  // namespace platform
