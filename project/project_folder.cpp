#include "project/project_folder.h"

namespace project {

bool IsProjectFolderName(std::string_view name)
{
    constexpr std::string_view kPrefix = "IGN_";
    constexpr std::size_t kDigits = 4;
    return name.size() == kPrefix.size() + kDigits && name.starts_with(kPrefix) &&
           name.find_first_not_of("0123456789", kPrefix.size()) == std::string_view::npos;
}

}  // namespace project
