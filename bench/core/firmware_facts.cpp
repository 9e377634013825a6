#include "bench/core/firmware_facts.h"

#include <algorithm>
#include <locale>
#include <map>
#include <sstream>
#include <vector>

namespace bench {
namespace {

// The assembler's keywords are ASCII; folding in the C locale would follow the
// user's (in Turkish, 'I' is not the capital of 'i').
std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// The words of each line, comments removed, split at ASCII blanks whatever
// the program's global locale.
std::vector<std::vector<std::string>> Lines(std::string_view source)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream in{std::string(source)};
    in.imbue(std::locale::classic());
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find(';'));
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream words(line);
        words.imbue(std::locale::classic());
        std::vector<std::string> tokens;
        for (std::string word; words >> word;)
            tokens.push_back(word);
        if (!tokens.empty())
            lines.push_back(std::move(tokens));
    }
    return lines;
}

struct FunctionSymbol {
    const char* suffix;
    FunctionKind kind;
    const char* limitSuffix;  // the value that goes with it, if any
};

constexpr FunctionSymbol kFunctionSymbols[] = {
    {"_ENGINE_STOP", FunctionKind::EngineStop, nullptr},
    {"_WARMING_SPARK", FunctionKind::WarmingSpark, nullptr},
    {"_PROTECT", FunctionKind::Protect, "_PROTECT_LIMIT"},
    {"_OVERRUN", FunctionKind::Overrun, "_OVERRUN_LIMIT"},
};

}  // namespace

std::optional<int> AssemblerNumber(std::string_view text)
{
    std::string digits;
    int base = 16;
    const std::string lower = Lower(text);
    if (lower.size() > 1 && lower[0] == '.') {
        digits = lower.substr(1), base = 10;
    } else if (lower.size() > 2 && lower.rfind("0x", 0) == 0) {
        digits = lower.substr(2);
    } else if (lower.size() > 3 && (lower[0] == 'd' || lower[0] == 'h') && lower[1] == '\'' && lower.back() == '\'') {
        digits = lower.substr(2, lower.size() - 3), base = lower[0] == 'd' ? 10 : 16;
    } else {
        digits = lower;
    }
    if (digits.empty() || digits.size() > 6)
        return std::nullopt;
    int value = 0;
    for (const char c : digits) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99);
        if (digit >= base)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

platform::Expected<FirmwareFacts> ReadFirmwareFacts(std::string_view source)
{
    std::optional<picsim::Chip> chip;
    std::optional<bool> metal;
    std::map<std::string, std::string> defines;  // name -> value ("" for none)
    std::map<std::string, std::string> equates;
    for (const auto& words : Lines(source)) {
        const std::string first = Lower(words[0]);
        if (first == "list") {
            for (std::size_t i = 1; i < words.size(); ++i) {
                const std::string option = Lower(words[i]);
                if (option == "p=16f84")
                    chip = picsim::Chip::Pic16F84;
                if (option == "p=16f628")
                    chip = picsim::Chip::Pic16F628;
            }
        } else if (first == "#define" && words.size() >= 2) {
            defines[words[1]] = words.size() >= 3 ? words[2] : "";
            if (words[1] == "MODUL_CONFIG_METAL")
                metal = true;
            if (words[1] == "MODUL_CONFIG_SPACE")
                metal = false;
        } else if (words.size() >= 3 && Lower(words[1]) == "equ") {
            equates[words[0]] = words[2];
        }
    }
    if (!chip)
        return platform::Unexpected("нет строки LIST с процессором p=16f84 или p=16f628");
    if (!metal)
        return platform::Unexpected("нет определения MODUL_CONFIG_METAL или MODUL_CONFIG_SPACE");
    FirmwareFacts facts;
    facts.chip = *chip;
    facts.metalPetal = *metal;
    for (int pin = 0; pin < 2; ++pin) {
        const std::string prefix = "FUNC" + std::to_string(pin + 1);
        for (const FunctionSymbol& symbol : kFunctionSymbols) {
            if (!defines.count(prefix + symbol.suffix))
                continue;
            FunctionLine& line = facts.functions[pin];
            line.kind = symbol.kind;
            if (!symbol.limitSuffix)
                continue;
            const std::string limitName = prefix + symbol.limitSuffix;
            const auto value = defines.count(limitName) ? AssemblerNumber(defines[limitName]) : std::nullopt;
            if (!value)
                return platform::Unexpected("нет числового значения " + limitName);
            line.limit = *value;
        }
    }
    for (const auto& [name, address] :
         {std::pair{"LastSectorCnt", &facts.lastSectorCntAddress}, std::pair{"SparkTime", &facts.sparkTimeAddress}}) {
        const auto value = equates.count(name) ? AssemblerNumber(equates[name]) : std::nullopt;
        if (!value)
            return platform::Unexpected(std::string("нет адреса переменной ") + name);
        *address = static_cast<std::uint16_t>(*value);
    }
    return facts;
}

}  // namespace bench
