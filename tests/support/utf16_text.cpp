#include "tests/support/utf16_text.h"

namespace test_support {

namespace {

void AppendUnit(std::string& out, char16_t unit, ByteOrder order)
{
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    out += order == ByteOrder::Little ? low : high;
    out += order == ByteOrder::Little ? high : low;
}

}  // namespace

std::string Utf16Bytes(std::string_view utf8, ByteOrder order)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : 2;
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += extra + 1;
        AppendUnit(out, static_cast<char16_t>(cp), order);
    }
    return out;
}

}  // namespace test_support
