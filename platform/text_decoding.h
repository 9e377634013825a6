#pragma once
// A small text that another program saved (a spreadsheet, an editor), turned
// into UTF-8 whichever of the encodings such programs save in it came in,
// or refused with the line where it stops being text in any of them.
//
// How the encoding is told:
// - a byte order mark decides: EF BB BF is UTF-8, FF FE UTF-16 LE, FE FF
//   UTF-16 BE;
// - without one, UTF-16 is told by its NUL bytes: a text of digits and
//   separators has a NUL beside nearly every character in UTF-16 and none in
//   UTF-8 or cp1251. It is UTF-16 LE when at least half of its two-byte units
//   are a byte other than NUL followed by a NUL, BE when the other way round;
// - otherwise it is UTF-8 when all of it is well-formed UTF-8;
// - a text that is almost UTF-8 is refused, not guessed: when its bytes form
//   at least as many UTF-8 characters of two bytes or more as there are bytes
//   that break UTF-8, it is UTF-8 spoilt by a stray byte (Russian text in
//   cp1251 forms next to none: each small letter, 0xE0 to 0xFF, would need
//   two continuation bytes after it, and gets a letter);
// - otherwise it is cp1251 when every byte above 0x7F is a Russian letter or
//   a sign Russian text uses (« » ° № – — … and the like), and refused as an
//   encoding not known when one is not;
// - UTF-16 must also have an even number of bytes and no character from
//   U+2E80 on (ideographs, syllabaries, surrogates, private use): that is
//   where UTF-8 or cp1251 read as UTF-16 lands, and a curve never has one.
// A control character other than a tab or a line end (C0, DEL, C1) makes it
// binary data, not text; said so before any fault of the encoding.
// Line ends are CR LF, LF or CR; they are counted as the text's own to name
// the line in a refusal.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/expected.h"

namespace platform {

enum class TextEncoding { Utf8, Utf16Le, Utf16Be, Cp1251 };

struct DecodedText {
    std::string utf8;  // without a byte order mark
    TextEncoding encoding = TextEncoding::Utf8;
    bool marked = false;  // the encoding was told by a byte order mark
};

// The text as UTF-8, or why it is none, in Russian, starting "строка N: ".
Expected<DecodedText> DecodeText(std::string_view bytes);

// A fault of a text's line as the refusals give it: "строка N: " and what.
std::string AtLine(int line, const std::string& what);

// The number of the line, from 1, that the byte at `offset` of an 8-bit or
// UTF-8 text stands on.
int LineOfOffset(std::string_view text, std::size_t offset);

}  // namespace platform
