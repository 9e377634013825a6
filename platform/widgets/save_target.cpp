#include "platform/widgets/save_target.h"

#include <filesystem>

#include "platform/output_file.h"
#include "platform/widgets/message_box.h"

namespace platform {

std::optional<std::string> ConfirmedSaveTarget(QWidget* owner, const std::string& chosen, const std::string& caption)
{
    std::string question;
    std::string target = chosen;
    if (const std::optional<std::string> leadsTo = LinkTarget(chosen)) {
        question = "«" + chosen + "» — ссылка на «" + *leadsTo + "».\nЗаписать в «" + *leadsTo + "»?";
        target = *leadsTo;
    } else {
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(chosen, error)))
            question = "«" + chosen + "» уже существует.\nЗаменить его?";
    }
    if (!question.empty() && MessageBox(owner, question, caption, kMbYesNo | kMbIconQuestion) != kIdYes)
        return std::nullopt;
    return target;
}

}  // namespace platform
