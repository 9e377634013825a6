#include "project/image_check.h"

#include <array>
#include <span>
#include <string_view>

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

// The oscillator bits of each controller and what they select.
struct Oscillator {
    std::uint16_t bits;
    const char* name;
};
constexpr Oscillator kF84Oscillators[] = {{0x0, "LP"}, {0x1, "XT"}, {0x2, "HS"}, {0x3, "RC"}};
constexpr Oscillator kF628Oscillators[] = {{0x00, "LP"},           {0x01, "XT"},           {0x02, "HS"},
                                           {0x03, "EC"},           {0x10, "INTOSC"},       {0x11, "INTOSC CLKOUT"},
                                           {0x12, "ER"},           {0x13, "ER CLKOUT"}};
constexpr std::uint16_t kF84OscillatorMask = 0x03, kF628OscillatorMask = 0x13;
constexpr std::uint16_t kWatchdogBit = 0x04, kPowerUpTimerBit = 0x08;  // the timer is on at 0

const char* OscillatorName(std::uint16_t word, std::int32_t mcuType)
{
    const std::uint16_t mask = mcuType == 0 ? kF84OscillatorMask : kF628OscillatorMask;
    for (const Oscillator& o : mcuType == 0 ? std::span<const Oscillator>(kF84Oscillators)
                                            : std::span<const Oscillator>(kF628Oscillators))
        if (o.bits == (word & mask))
            return o.name;
    return "?";
}

}  // namespace

std::string ConfigWordDifference(std::uint16_t found, std::int32_t mcuType)
{
    if (mcuType < 0 || static_cast<std::size_t>(mcuType) >= kConfigWords.size())
        return "контроллер не известен";
    const std::uint16_t wanted = kConfigWords[mcuType];
    if (found == wanted)
        return {};
    constexpr const char* kNames[] = {"PIC16F84", "PIC16F628"};
    if (found == kConfigWords[1 - mcuType])
        return platform::Format("0x%.4X вместо 0x%.4X: это слово %s — образ собран для другого контроллера, не %s",
                                found, wanted, kNames[1 - mcuType], kNames[mcuType]);
    std::string differences;
    auto add = [&](const std::string& what) { differences += (differences.empty() ? "" : ", ") + what; };
    if ((found & kWatchdogBit) != (wanted & kWatchdogBit))
        add(found & kWatchdogBit ? "сторожевой таймер включён" : "сторожевой таймер выключен");
    if ((found & kPowerUpTimerBit) != (wanted & kPowerUpTimerBit))
        add(found & kPowerUpTimerBit ? "таймер включения питания выключен" : "таймер включения питания включён");
    const char *oscillator = OscillatorName(found, mcuType), *wantedOscillator = OscillatorName(wanted, mcuType);
    if (std::string_view(oscillator) != wantedOscillator)
        add(platform::Format("генератор %s вместо %s", oscillator, wantedOscillator));
    const std::uint16_t named = kWatchdogBit | kPowerUpTimerBit | (mcuType == 0 ? kF84OscillatorMask : kF628OscillatorMask);
    if ((found & ~named) != (wanted & ~named))
        add("другие биты (защита кода, сброс, питание)");
    return platform::Format("0x%.4X вместо 0x%.4X: ", found, wanted) + differences;
}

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
    if (const std::string difference = ConfigWordDifference(words->at(picsim::kConfigWordAddress), mcuType);
        !difference.empty())
        return platform::Unexpected("слово конфигурации не то, что задаёт исходный текст: " + difference);
    return {};
}

}  // namespace project
