#include "platform/input_file.h"

#include <fstream>

namespace platform {

Expected<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t sizeLimit,
                                    const std::string& tooLarge)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return Unexpected("это не обычный файл");
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        return Unexpected("файл не удаётся прочитать");
    if (size > sizeLimit)
        return Unexpected(tooLarge);
    std::ifstream in(file, std::ios::binary);
    std::string bytes(size, '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(size)))
        return Unexpected("файл не удаётся прочитать");
    return bytes;
}

}  // namespace platform
