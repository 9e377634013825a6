#pragma once
// Reader of the Intel HEX files that the PIC assembler writes (INHX8M and
// INHX32): the image as 14-bit program words by word address.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/expected.h"

namespace picsim {

using ProgramWords = std::map<std::uint32_t, std::uint16_t>;

// Parses the text of a HEX file: the words, or what is wrong, in Russian and
// naming the line where a record is at fault (a malformed or cut record, a bad
// checksum, a record after the end-of-file record, no end-of-file record, half
// a word).
platform::Expected<ProgramWords> ParseIntelHex(std::string_view text);

// Reads and parses a HEX file.
platform::Expected<ProgramWords> ReadIntelHexFile(const std::string& path);

// Address of the configuration word in the word address space.
constexpr std::uint32_t kConfigWordAddress = 0x2007;

}  // namespace picsim
