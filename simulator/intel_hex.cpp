#include "simulator/intel_hex.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace picsim {
namespace {

std::uint8_t HexByte(std::string_view line, std::size_t pos)
{
    auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        throw std::runtime_error("HEX: bad digit in record: " + std::string(line));
    };
    if (pos + 2 > line.size())
        throw std::runtime_error("HEX: short record: " + std::string(line));
    return static_cast<std::uint8_t>(digit(line[pos]) * 16 + digit(line[pos + 1]));
}

enum RecordType : std::uint8_t { kData = 0, kEndOfFile = 1, kExtendedLinear = 4 };

ProgramWords Parse(std::string_view text)
{
    std::map<std::uint32_t, std::uint8_t> bytes;
    std::uint32_t base = 0;
    bool ended = false;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line[0] != ':' || ended)
            throw std::runtime_error("HEX: unexpected line: " + line);
        const std::size_t count = HexByte(line, 1);
        if (line.size() != 11 + 2 * count)
            throw std::runtime_error("HEX: bad length: " + line);
        std::vector<std::uint8_t> record;
        std::uint8_t sum = 0;
        for (std::size_t pos = 1; pos < line.size(); pos += 2) {
            record.push_back(HexByte(line, pos));
            sum = static_cast<std::uint8_t>(sum + record.back());
        }
        if (sum != 0)
            throw std::runtime_error("HEX: bad checksum: " + line);
        const std::uint32_t offset = (record[1] << 8) | record[2];
        switch (record[3]) {
        case kData:
            for (std::size_t i = 0; i < count; ++i)
                bytes[base + offset + i] = record[4 + i];
            break;
        case kEndOfFile:
            ended = true;
            break;
        case kExtendedLinear:
            if (count != 2)
                throw std::runtime_error("HEX: bad address record: " + line);
            base = static_cast<std::uint32_t>((record[4] << 8) | record[5]) << 16;
            break;
        default:
            throw std::runtime_error("HEX: unsupported record type: " + line);
        }
    }
    if (!ended)
        throw std::runtime_error("HEX: no end-of-file record");
    ProgramWords words;
    for (const auto& [address, value] : bytes) {
        if (address % 2 != 0)
            continue;
        const auto high = bytes.find(address + 1);
        if (high == bytes.end())
            throw std::runtime_error("HEX: half a word at a byte address");
        words[address / 2] = static_cast<std::uint16_t>(value | (high->second << 8));
    }
    return words;
}

}  // namespace

platform::Expected<ProgramWords> ParseIntelHex(std::string_view text)
{
    // The reader throws at the first fault it meets; the message leaves it as a value.
    try {
        return Parse(text);
    } catch (const std::runtime_error& e) {
        return platform::Unexpected(e.what());
    }
}

platform::Expected<ProgramWords> ReadIntelHexFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return platform::Unexpected("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return ParseIntelHex(text.str());
}

}  // namespace picsim
