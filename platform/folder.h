#pragma once
// A folder held open by its handle. Files are made, tested, read and removed
// in this very folder even when its name comes to mean something else while it
// is held (the folder renamed, or replaced by a link to another one), and a
// link inside it is never followed.
#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>

namespace platform {

class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Holds the folder at path. A link there is not followed, and anything
    // that is not a folder leaves the result unheld.
    static Folder Hold(const std::string& path);

    bool IsHeld() const { return m_fd >= 0; }
    // The path it was held by.
    const std::string& Path() const { return m_path; }
    // Whether that path still names this folder itself, not a link or
    // something put in its place.
    bool IsStillAtItsPath() const;

    // Creates a new file inside for writing and returns its descriptor
    // (closed on exec), or -1. An existing file or link of that name is an
    // error: nothing is truncated and no link followed.
    int CreateNewFile(const std::string& name) const;
    bool RemoveFile(const std::string& name) const;
    // Renames an entry inside; whatever `to` named is replaced, a link there
    // too, never followed.
    bool Rename(const std::string& from, const std::string& to) const;
    bool HasRegularFile(const std::string& name) const;
    // Whether anything stands at that name: a file, a folder, a link (not followed).
    bool HasEntry(const std::string& name) const;
    // Up to the last maxBytes bytes of a regular file inside; empty when
    // there is none.
    std::string ReadTail(const std::string& name, std::size_t maxBytes) const;
    // The whole of a regular file inside; nothing when there is none, it
    // cannot be read or it holds more than maxBytes bytes.
    std::optional<std::string> ReadFile(const std::string& name, std::size_t maxBytes) const;
    // The descriptor it is held by, for handing the folder to a started
    // program; -1 when unheld.
    int Descriptor() const { return m_fd; }

private:
    // Opens a regular file inside for reading and tells its size; -1 for
    // anything else, a link among them.
    int OpenRegular(const std::string& name, off_t& size) const;

    int m_fd = -1;
    std::string m_path;
};

}  // namespace platform
