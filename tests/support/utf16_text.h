#pragma once
// A UTF-8 text as the bytes of UTF-16, as another program would save it.
#include <string>
#include <string_view>

namespace test_support {

enum class ByteOrder { Little, Big };

// Without a byte order mark; well-formed UTF-8 of characters up to U+FFFF.
std::string Utf16Bytes(std::string_view utf8, ByteOrder order);

}  // namespace test_support
