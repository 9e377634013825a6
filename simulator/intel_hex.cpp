#include "simulator/intel_hex.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace picsim {
namespace {

// A fault of the text, naming the line it stands on (counted from 1).
std::runtime_error LineFault(std::size_t line, const std::string& what)
{
    return std::runtime_error("строка " + std::to_string(line) + ": " + what);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

enum RecordType : std::uint8_t { kData = 0, kEndOfFile = 1, kExtendedLinear = 4 };

constexpr std::uint64_t kLastByteAddress = 0xFFFFFFFF;

// The bytes of one record line, ":" and the checksum's check behind it.
std::vector<std::uint8_t> RecordBytes(std::string_view line, std::size_t number)
{
    if (line[0] != ':')
        throw LineFault(number, "это не запись Intel HEX");
    std::vector<std::uint8_t> record;
    std::uint8_t sum = 0;
    for (std::size_t pos = 1; pos + 1 < line.size(); pos += 2) {
        const int high = HexDigit(line[pos]), low = HexDigit(line[pos + 1]);
        if (high < 0 || low < 0)
            throw LineFault(number, "в записи не шестнадцатеричная цифра");
        record.push_back(static_cast<std::uint8_t>(high * 16 + low));
        sum = static_cast<std::uint8_t>(sum + record.back());
    }
    // A count, an address, a type, the data and the checksum.
    if (record.size() < 5 || record.size() < 5u + record[0])
        throw LineFault(number, "запись оборвана");
    if (record.size() > 5u + record[0] || line.size() % 2 == 0)
        throw LineFault(number, "в записи больше символов, чем сказано в её начале");
    if (sum != 0)
        throw LineFault(number, "неверная контрольная сумма");
    return record;
}

ProgramWords Parse(std::string_view text)
{
    if (text.empty())
        throw std::runtime_error("файл пуст");
    std::map<std::uint64_t, std::uint8_t> bytes;
    std::uint64_t base = 0;
    bool ended = false;
    std::istringstream in{std::string(text)};
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (ended)
            throw LineFault(number, "запись после записи конца файла");
        const std::vector<std::uint8_t> record = RecordBytes(line, number);
        const std::size_t count = record[0];
        const std::uint64_t offset = (record[1] << 8) | record[2];
        switch (record[3]) {
        case kData:
            // A record near the top of the space would wrap to address 0 in
            // 32 bits; no PIC image reaches there, so it is a fault.
            if (count != 0 && base + offset + count - 1 > kLastByteAddress)
                throw LineFault(number, "данные за пределом 32-битного адресного пространства");
            for (std::size_t i = 0; i < count; ++i)
                bytes[base + offset + i] = record[4 + i];
            break;
        case kEndOfFile:
            ended = true;
            break;
        case kExtendedLinear:
            if (count != 2)
                throw LineFault(number, "неверная запись старшей части адреса");
            base = static_cast<std::uint64_t>((record[4] << 8) | record[5]) << 16;
            break;
        default:
            throw LineFault(number, "неизвестный тип записи " + std::to_string(record[3]));
        }
    }
    if (!ended)
        throw std::runtime_error("нет записи конца файла");
    ProgramWords words;
    for (const auto& [address, value] : bytes) {
        const std::uint64_t word = address / 2;
        if (address % 2 != 0) {
            if (!bytes.contains(address - 1))
                throw std::runtime_error("у слова по адресу " + std::to_string(word) + " только старший байт");
            continue;
        }
        const auto high = bytes.find(address + 1);
        if (high == bytes.end())
            throw std::runtime_error("у слова по адресу " + std::to_string(word) + " только младший байт");
        words[static_cast<std::uint32_t>(word)] = static_cast<std::uint16_t>(value | (high->second << 8));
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
        return platform::Unexpected("файл " + path + " не удаётся прочитать");
    std::ostringstream text;
    text << file.rdbuf();
    return ParseIntelHex(text.str());
}

}  // namespace picsim
