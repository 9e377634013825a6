#include "platform/embedded_texts.h"

#include <vector>

namespace platform {
namespace {
std::vector<EmbeddedText>& Registry()
{
    static std::vector<EmbeddedText> texts;
    return texts;
}
}  // namespace

EmbeddedTextRegistration::EmbeddedTextRegistration(const EmbeddedText* table, std::size_t count)
{
    Registry().insert(Registry().end(), table, table + count);
}

std::optional<std::string_view> FindEmbeddedText(int number)
{
    for (const EmbeddedText& text : Registry())
        if (text.number == number)
            return text.bytes;
    return std::nullopt;
}

}  // namespace platform
