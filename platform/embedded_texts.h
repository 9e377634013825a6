#pragma once
// Texts built into the program and found by number, the way a Windows program
// finds its resources. The build embeds files byte for byte (see
// cmake/EmbedTexts.cmake); the generated table registers itself at start-up.
#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

struct EmbeddedText {
    int number;
    std::string_view bytes;
};

// Looks a text up by number; empty when the program carries no such text.
std::optional<std::string_view> FindEmbeddedText(int number);

// Adds a table of texts; used only by the generated registration code.
struct EmbeddedTextRegistration {
    EmbeddedTextRegistration(const EmbeddedText* table, std::size_t count);
};

}  // namespace platform
