#pragma once
// A file created (or truncated) and written byte for byte, with every failure
// reported: opening, each write and the final close, which is where a full disk
// or a lost network share often shows up.
#include <optional>
#include <string>
#include <string_view>

#include "platform/expected.h"

namespace platform {

class Folder;

// Writes the bytes as the regular file `name` inside the held folder: into a
// new file beside it, flushed to the disk, then renamed over the name, so that
// no reader sees half a file and no link at the name is followed. Refuses,
// changing nothing, a name taken by anything other than a regular file (a
// link, a pipe, a folder). The message names the file, in Russian.
Expected<void> ReplaceFileIn(const Folder& folder, const std::string& name, std::string_view bytes);

// The same for a path: the folder it names is held (a link standing for the
// folder is not followed either), and the file is replaced inside it. The
// one way every program here writes a file the user named.
Expected<void> ReplaceFile(const std::string& path, std::string_view bytes);

// Where a link at `path` leads, as an absolute path (the folders on the way
// resolved); nothing when no link stands there.
std::optional<std::string> LinkTarget(const std::string& path);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the file or truncates an existing one. False when it cannot.
    bool Open(const std::string& path);
    // Creates a new file inside a held folder; an existing file or link of
    // that name makes it fail (see Folder::CreateNewFile).
    bool Create(const Folder& folder, const std::string& name);
    // Writes all bytes untranslated. False on any error; the error sticks.
    bool Write(std::string_view bytes);
    // Flushes to the disk and closes. False when anything written was lost.
    bool Close();

    bool Failed() const { return m_failed; }

private:
    // Takes an opened descriptor (or -1, a failed open) in place of any other.
    bool Adopt(int fd);

    int m_fd = -1;
    bool m_failed = false;
};

}  // namespace platform
