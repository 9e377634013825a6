#pragma once
// A small file read whole, for files that a user picks and the program then
// parses. The file is opened once, without waiting (a pipe or a device that
// would block is not waited on), and everything is checked on what was
// opened, never by its name again: anything that is not a regular file,
// cannot be reached or read, or is larger than the caller allows is refused
// unread, with the reason in Russian.
#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/expected.h"

namespace platform {

// The file's bytes. A file larger than sizeLimit is refused with `tooLarge`
// as the reason, since only the caller knows what the file was meant to be.
Expected<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t sizeLimit,
                                    const std::string& tooLarge);

}  // namespace platform
