#pragma once
// printf-style formatting into a string, with the C library's own rules
// (rounding of %.2f, precision of %.4i and so on).
#include <string>
#include <string_view>

namespace platform {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A name or a value as the messages quote it: «text».
std::string Quoted(std::string_view text);

}  // namespace platform
