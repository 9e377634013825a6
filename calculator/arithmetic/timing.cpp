#include "calculator/arithmetic/timing.h"

#include "calculator/arithmetic/number_rules.h"
#include "platform/format.h"

namespace {

// Held as floats like every other quantity of the calculator.
constexpr float kMicrosecondsPerSecond = 1000000.0f;
constexpr float kSecondsPerMinute = 60.0f;
constexpr float kDegreesPerTurn = 360.0f;

constexpr std::uint32_t kLastIndex = 239;
constexpr std::uint32_t kMinSpeed = 200;
constexpr std::uint32_t kMaxSpeed = 10000;
constexpr int kListingRows = 100;
constexpr int kMaxOptions = 100;
// Row 4 (and option 4) is the spark at top dead centre.
constexpr int kTopDeadCentreRow = 4;

// The input checks in the order they are made; the first failure is reported.
struct InputCheck {
    std::uint32_t CalcInputs::*field;
    std::uint32_t lowest;
    std::uint32_t highest;
    const char* message;
};

constexpr InputCheck kInputChecks[] = {
    {&CalcInputs::shutter, 1, UINT32_MAX, "Неверный угол шторки"},
    {&CalcInputs::quantum, 1, UINT32_MAX, "Неверный квант таймера"},
    {&CalcInputs::speed, 1, UINT32_MAX, "Неверная частота вала"},
    {&CalcInputs::index, 0, kLastIndex, "Неверный индекс в таблице"},
};

// Sectors per revolution, remainder dropped: a shutter above 360 degrees gives
// 0. A shutter of 0, which the checks refuse, also counts as no sectors.
std::uint32_t SectorCount(std::uint32_t shutter)
{
    return shutter == 0 ? 0 : 360 / shutter;
}

// Revolution period at a speed, µs.
float RevolutionPeriod(double speed)
{
    return static_cast<float>(kMicrosecondsPerSecond / (speed / kSecondsPerMinute));
}

// Time the shaft takes to turn one sector, µs.
float SectorTime(float period, std::uint32_t sectors)
{
    return static_cast<float>(double{period} / sectors);
}

// Index at a speed given by its revolution period: quanta per sector.
std::int32_t IndexAtPeriod(std::uint32_t sectors, std::uint32_t quantum, float period)
{
    return TruncateToInt32(double{SectorTime(period, sectors)} / quantum);
}

// The speed that an index stands for, rpm.
std::int32_t SpeedAtIndex(std::uint32_t sectors, std::uint32_t quantum, std::uint32_t index)
{
    const float sectorTime = static_cast<float>(index * quantum);  // 32-bit product
    const float period = static_cast<float>(double{sectorTime} * sectors);
    return TruncateToInt32(kMicrosecondsPerSecond / double{period} * kSecondsPerMinute);
}

constexpr char kOutOfRangeFormat[] = "Частота %i об/мин\r\nИндекс в таблице выходит за пределы";
constexpr char kHeaderFormat[] = "Частота %i об/мин\r\nИндекс в таблице %i\r\n\r\nТаблица\t\tВремя до BMT\tУОЗ";
constexpr char kRowFormat[] = "\r\n%i\t\t%i\t\t%.2f";

// Header and rows for the quantised speed: row g is the spark g - 4 quanta
// before top dead centre; rows whose table value lies outside 1 to 239 are
// left out, the others are written without a line break after the last.
std::string Listing(std::uint32_t sectors, std::uint32_t quantum, std::int32_t speed, std::int32_t index)
{
    std::string text = platform::Format(kHeaderFormat, speed, index);
    const float period = RevolutionPeriod(speed);
    const float sectorTime = SectorTime(period, sectors);
    for (int g = 0; g < kListingRows; ++g) {
        // The time wraps like the 32-bit product it is.
        const auto time = static_cast<std::int32_t>(static_cast<std::uint32_t>(g - kTopDeadCentreRow) * quantum);
        const std::int32_t value = TruncateToInt32(double{sectorTime} / quantum - g);
        const float angle = static_cast<float>(kDegreesPerTurn / double{period} * time);
        if (value >= 1 && value <= static_cast<std::int32_t>(kLastIndex))
            text += platform::Format(kRowFormat, value, time, double{angle});
    }
    return text;
}

}  // namespace

ParsedInputs ParseCalcInputs(std::string_view shutterText, std::string_view quantumText, std::string_view speedText,
                             std::string_view indexText)
{
    CalcInputs inputs;
    inputs.shutter = ReadCalcNumber(shutterText);
    inputs.quantum = ReadCalcNumber(quantumText);
    inputs.speed = ReadCalcNumber(speedText);
    inputs.index = ReadCalcNumber(indexText);
    for (const InputCheck& check : kInputChecks) {
        const std::uint32_t value = inputs.*check.field;
        if (value < check.lowest || value > check.highest)
            return platform::Unexpected(check.message);
    }
    return inputs;
}

std::optional<std::string> CalcBySpeed(const CalcInputs& inputs)
{
    if (inputs.speed < kMinSpeed || inputs.speed > kMaxSpeed)
        return std::nullopt;
    const std::uint32_t sectors = SectorCount(inputs.shutter);
    const std::int32_t index = IndexAtPeriod(sectors, inputs.quantum, RevolutionPeriod(inputs.speed));
    const std::int32_t speed = SpeedAtIndex(sectors, inputs.quantum, static_cast<std::uint32_t>(index));
    if (index > static_cast<std::int32_t>(kLastIndex))
        return platform::Format(kOutOfRangeFormat, speed);
    return Listing(sectors, inputs.quantum, speed, index);
}

std::string CalcByIndex(const CalcInputs& inputs)
{
    const std::uint32_t sectors = SectorCount(inputs.shutter);
    const std::int32_t speed = SpeedAtIndex(sectors, inputs.quantum, inputs.index);
    return Listing(sectors, inputs.quantum, speed, static_cast<std::int32_t>(inputs.index));
}

StepOptions MakeStepOptions(std::uint32_t shutter, std::uint32_t quantum, std::uint32_t speed)
{
    StepOptions result;
    const float period = RevolutionPeriod(speed);
    result.index = IndexAtPeriod(SectorCount(shutter), quantum, period);
    for (int j = 0; j < kMaxOptions && result.index - j > 0; ++j) {
        const auto angle = static_cast<float>(kDegreesPerTurn / double{period} * quantum * (j - kTopDeadCentreRow));
        result.options.push_back({result.index - j, angle});
    }
    return result;
}
