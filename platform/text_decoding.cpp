#include "platform/text_decoding.h"

#include <optional>

#include "platform/cp1251.h"
#include "platform/format.h"

namespace platform {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE", kUtf16BeMark = "\xFE\xFF";

// The bytes above 0x7F that Russian text in cp1251 is made of: the letters
// А to я, Ё and ё, and the signs it uses (no-break space, « » ° № ± § ·,
// dashes, the ellipsis and the typographic quotes).
constexpr std::string_view kCp1251RussianSigns =
    "\xA8\xB8\xA0\xAB\xBB\xB0\xB9\xB1\xA7\xB7\x96\x97\x85\x84\x93\x94\x91\x92";

// Where UTF-8 or cp1251 read as UTF-16 lands: the ideographs, syllabaries,
// surrogates and private use, U+2E80 and up.
constexpr char32_t kFirstNotTextual = 0x2E80;

}  // namespace

std::string AtLine(int line, const std::string& what)
{
    return Format("строка %d: ", line) + what;
}

namespace {

struct Control {
    std::size_t offset;
    unsigned code;
};

// The first control character other than a tab or a line end: C0 or DEL,
// and in UTF-8 also C1. A text has none; binary data has them soon.
std::optional<Control> FirstControl(std::string_view text, bool utf8)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7F)
            return Control{i, byte};
        if (utf8 && byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F)
                return Control{i, next};
        }
    }
    return std::nullopt;
}

Unexpected Binary(std::string_view text, const Control& control)
{
    return Unexpected(AtLine(LineOfOffset(text, control.offset),
                             Format("двоичные данные (знак с кодом %u), это не текст", control.code)));
}

bool IsCp1251Russian(unsigned char byte)
{
    return byte < 0x80 || byte >= 0xC0 || kCp1251RussianSigns.find(static_cast<char>(byte)) != std::string_view::npos;
}

// How far a text keeps to UTF-8: the characters it holds of two bytes or
// more, the bytes that break it and the first of those.
struct Utf8Count {
    std::size_t wide = 0;
    std::size_t broken = 0;
    std::optional<std::size_t> firstBroken;
};

Utf8Count CountUtf8(std::string_view text)
{
    Utf8Count count;
    for (std::size_t start = 0; start < text.size();) {
        const std::optional<std::size_t> error = Utf8ErrorOffset(text.substr(start));
        const std::string_view good = text.substr(start, error.value_or(text.size() - start));
        for (const char c : good)
            count.wide += (static_cast<unsigned char>(c) & 0xC0) == 0xC0;
        if (!error)
            break;
        count.firstBroken = count.firstBroken.value_or(start + *error);
        ++count.broken;
        start += *error + 1;
    }
    return count;
}

// The byte order of a text in UTF-16 without a mark, told by its NUL bytes.
std::optional<TextEncoding> UnmarkedUtf16(std::string_view bytes)
{
    std::size_t littleEndian = 0, bigEndian = 0;
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const bool lowNul = bytes[2 * i] == '\0', highNul = bytes[2 * i + 1] == '\0';
        littleEndian += !lowNul && highNul;
        bigEndian += lowNul && !highNul;
    }
    if (units == 0 || (littleEndian < (units + 1) / 2 && bigEndian < (units + 1) / 2))
        return std::nullopt;
    return littleEndian > bigEndian ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
}

Expected<DecodedText> DecodeUtf16(std::string_view bytes, TextEncoding order, bool marked)
{
    const std::string markNote = marked ? ", хотя файл помечен как UTF-16" : "";
    DecodedText text{{}, order, marked};
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]),
                   second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char32_t>(order == TextEncoding::Utf16Le ? first | second << 8 : first << 8 | second);
    };
    const auto here = [&text] { return LineOfOffset(text.utf8, text.utf8.size()); };
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t cp = unit(i);
        if (cp >= kFirstNotTextual)
            return Unexpected(
                AtLine(here(), Format("текст не похож на UTF-16 (знак U+%04X)", static_cast<unsigned>(cp)) + markNote));
        AppendUtf8(text.utf8, cp);
    }
    if (bytes.size() % 2 != 0)
        return Unexpected(AtLine(here(), "текст в UTF-16 оборван: в файле нечётное число байтов"));
    return text;
}

Expected<DecodedText> DecodeEightBit(std::string_view bytes, bool marked)
{
    const Utf8Count count = CountUtf8(bytes);
    if (!count.firstBroken)
        return DecodedText{std::string(bytes), TextEncoding::Utf8, marked};
    // Binary data is said to be binary rather than text of an unknown encoding.
    if (const std::optional<Control> control = FirstControl(bytes, false))
        return Binary(bytes, *control);
    const int line = LineOfOffset(bytes, *count.firstBroken);
    const auto broken = static_cast<unsigned char>(bytes[*count.firstBroken]);
    if (marked)
        return Unexpected(AtLine(line, "текст не в UTF-8, хотя файл помечен как UTF-8"));
    if (count.wide >= count.broken)
        return Unexpected(AtLine(line, Format("байт 0x%02X не из UTF-8, а остальной текст файла в UTF-8: "
                                              "файл испорчен или собран из частей в разных кодировках",
                                              broken)));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!IsCp1251Russian(static_cast<unsigned char>(bytes[i])))
            return Unexpected(AtLine(LineOfOffset(bytes, i), Format("байт 0x%02X — кодировка файла не распознана: "
                                                                    "он не в UTF-8, не в UTF-16 и не в cp1251",
                                                                    static_cast<unsigned char>(bytes[i]))));
    return DecodedText{Cp1251ToUtf8(bytes).bytes, TextEncoding::Cp1251, false};
}

Expected<DecodedText> DecodeByEncoding(std::string_view bytes)
{
    if (bytes.starts_with(kUtf16LeMark))
        return DecodeUtf16(bytes.substr(kUtf16LeMark.size()), TextEncoding::Utf16Le, true);
    if (bytes.starts_with(kUtf16BeMark))
        return DecodeUtf16(bytes.substr(kUtf16BeMark.size()), TextEncoding::Utf16Be, true);
    if (bytes.starts_with(kUtf8Mark))
        return DecodeEightBit(bytes.substr(kUtf8Mark.size()), true);
    if (const std::optional<TextEncoding> order = UnmarkedUtf16(bytes))
        return DecodeUtf16(bytes, *order, false);
    return DecodeEightBit(bytes, false);
}

}  // namespace

int LineOfOffset(std::string_view text, std::size_t offset)
{
    int line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        line += text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
    return line;
}

Expected<DecodedText> DecodeText(std::string_view bytes)
{
    Expected<DecodedText> text = DecodeByEncoding(bytes);
    if (!text)
        return text;
    if (const std::optional<Control> control = FirstControl(text->utf8, true))
        return Binary(text->utf8, *control);
    return text;
}

}  // namespace platform
