#include "project/image_check.h"

#include <array>

#include "platform/format.h"
#include "project/curves/table_builder.h"
#include "project/project_folder.h"
#include "simulator/intel_hex.h"

namespace project {
namespace {

// The words every image of the wizard's source holds: where they start, how
// many and what the message calls them.
struct RequiredWords {
    std::uint32_t address;
    std::uint32_t count;
    const char* name;
};

// A table is its computed jump and one "retlw" per entry.
constexpr std::uint32_t kTableWords = 1 + kSparkTableSize;

constexpr std::array<RequiredWords, 5> kRequiredWords = {{
    {0x0000, 1, "вектора сброса"},
    {kTable1Address, kTableWords, "таблицы УОЗ 1"},
    {kTable2Address, kTableWords, "таблицы УОЗ 2"},
    {kTableDefaultAddress, kTableWords, "таблицы УОЗ по умолчанию"},
    {picsim::kConfigWordAddress, 1, "слова конфигурации"},
}};

}  // namespace

platform::Expected<void> CheckImageIsWhole(std::string_view hexText, std::int32_t mcuType)
{
    const platform::Expected<picsim::ProgramWords> words = picsim::ParseIntelHex(hexText);
    if (!words)
        return platform::Unexpected(words.error());
    for (const RequiredWords& required : kRequiredWords)
        for (std::uint32_t address = required.address; address < required.address + required.count; ++address)
            if (!words->contains(address))
                return platform::Unexpected(
                    platform::Format("нет %s (нет слова по адресу 0x%.4X)", required.name, address));
    // An unknown controller has no memory: every word lies outside.
    const std::uint32_t memory =
        mcuType >= 0 && static_cast<std::size_t>(mcuType) < kProgramWords.size() ? kProgramWords[mcuType] : 0;
    for (const auto& [address, word] : *words)
        if (address >= memory && address != picsim::kConfigWordAddress)
            return platform::Unexpected(
                platform::Format("слово по адресу 0x%.4X лежит вне памяти программ (%u слов)", address, memory));
    return {};
}

}  // namespace project
