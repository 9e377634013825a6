#include "tests/support/intel_hex_text.h"

#include <vector>

#include "platform/format.h"
#include "project/curves/table_builder.h"
#include "project/project_folder.h"

namespace test_support {

std::string IntelHexText(const picsim::ProgramWords& words)
{
    std::string text;
    auto record = [&](std::uint32_t address, int type, const std::vector<std::uint8_t>& data) {
        std::uint8_t sum = static_cast<std::uint8_t>(data.size() + (address >> 8) + address + type);
        text += platform::Format(":%02zX%04X%02X", data.size(), address & 0xFFFF, type);
        for (const std::uint8_t byte : data) {
            text += platform::Format("%02X", byte);
            sum = static_cast<std::uint8_t>(sum + byte);
        }
        text += platform::Format("%02X\r\n", static_cast<std::uint8_t>(-sum));
    };
    for (auto it = words.begin(); it != words.end();) {
        const std::uint32_t first = it->first;
        std::vector<std::uint8_t> data;
        for (; it != words.end() && it->first == first + data.size() / 2 && data.size() < 16; ++it) {
            data.push_back(static_cast<std::uint8_t>(it->second));
            data.push_back(static_cast<std::uint8_t>(it->second >> 8));
        }
        record(first * 2, 0, data);
    }
    record(0, 1, {});
    return text;
}

picsim::ProgramWords WizardImageWords(std::int32_t mcuType)
{
    picsim::ProgramWords words{{0, 0x2810}, {picsim::kConfigWordAddress, project::kConfigWords.at(mcuType)}};
    for (const std::uint32_t table : {project::kTable1Address, project::kTable2Address, project::kTableDefaultAddress})
        for (std::uint32_t word = 0; word <= project::kSparkTableSize; ++word)
            words[table + word] = 0x3400;
    return words;
}

}  // namespace test_support
