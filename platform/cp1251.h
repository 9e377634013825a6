#pragma once
// Code page 1251 (Cyrillic) codec. The program keeps its texts in UTF-8; files
// that other tools read are written in cp1251, converted here at the boundary.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Cp1251Result {
    std::string bytes;  // the converted text; valid only when ok
    bool ok = true;
    std::size_t errorOffset = 0;  // byte offset in the input of the first bad character
};

// UTF-8 to cp1251. A character that cp1251 cannot hold, or malformed UTF-8,
// is an error reported with its offset; nothing is replaced by '?'.
Cp1251Result Utf8ToCp1251(std::string_view utf8);

// cp1251 to UTF-8. Every byte converts; 0x98, which has no letter, becomes
// U+0098 as it does on Windows.
Cp1251Result Cp1251ToUtf8(std::string_view cp1251);

// Offset of the first byte at which `text` stops being well-formed UTF-8
// (overlong forms, surrogates and cut-off sequences included); nothing when
// all of it is.
std::optional<std::size_t> Utf8ErrorOffset(std::string_view text);

// Appends a code point of the Basic Multilingual Plane (up to U+FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// Number of cp1251 characters in a UTF-8 text (one per code point); used
// wherever columns and widths are counted. Empty for malformed UTF-8.
std::optional<std::size_t> Cp1251Width(std::string_view utf8);

}  // namespace platform
