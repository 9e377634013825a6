#include "platform/output_file.h"

#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

#include "platform/folder.h"

namespace platform {

OutputFile::~OutputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool OutputFile::Open(const std::string& path)
{
    return Adopt(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

bool OutputFile::Create(const Folder& folder, const std::string& name)
{
    return Adopt(folder.CreateNewFile(name));
}

bool OutputFile::Adopt(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_failed = m_fd < 0;
    return !m_failed;
}

bool OutputFile::Write(std::string_view bytes)
{
    if (m_fd < 0 || m_failed)
        return false;
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_failed = true;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool OutputFile::Close()
{
    if (m_fd < 0)
        return false;
    // fsync makes a full or failing disk show up here rather than never.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        m_failed = true;
    if (::close(m_fd) != 0)
        m_failed = true;
    m_fd = -1;
    return !m_failed;
}

Expected<void> ReplaceFileIn(const Folder& folder, const std::string& name, std::string_view bytes)
{
    if (folder.HasEntry(name) && !folder.HasRegularFile(name))
        return Unexpected("«" + name + "» в папке " + folder.Path() +
                          " — не обычный файл (ссылка, канал или папка); он оставлен как есть");
    // A name of its own for this process, so that two runs never share it.
    const std::string partial = "." + name + "." + std::to_string(::getpid()) + ".part";
    OutputFile file;
    if (!file.Create(folder, partial) || !file.Write(bytes) || !file.Close()) {
        folder.RemoveFile(partial);
        return Unexpected("не удалось записать «" + name + "» в папку " + folder.Path());
    }
    if (!folder.Rename(partial, name)) {
        folder.RemoveFile(partial);
        return Unexpected("не удалось заменить «" + name + "» в папке " + folder.Path());
    }
    return {};
}

Expected<void> ReplaceFile(const std::string& path, std::string_view bytes)
{
    const std::filesystem::path target(path);
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..")
        return Unexpected("«" + path + "» — не имя файла");
    const std::string parent = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    const Folder folder = Folder::Hold(parent);
    if (!folder.IsHeld())
        return Unexpected("папка " + parent + " не открывается для записи «" + name + "»");
    return ReplaceFileIn(folder, name, bytes);
}

std::optional<std::string> LinkTarget(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
        return std::nullopt;
    const std::filesystem::path link(path);
    std::filesystem::path to = std::filesystem::read_symlink(link, error);
    if (error)
        return std::nullopt;
    if (to.is_relative())
        to = link.parent_path() / to;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(to, error), error).string();
}

}  // namespace platform
