#pragma once
// The four scalar choices of the wizard, shared by every page and read by the
// summary and the source writer. The record never checks a value: the pages
// only store valid ones, and the readers refuse the rest.
#include <cstdint>
#include <iterator>

namespace project {

// Additional functions that pins FUNC1 and FUNC2 can switch. The values are the
// positions of the entries in the functions page's lists.
enum FunctionCode : std::int32_t {
    NONE = 0,
    ENGINE_STOP = 1,
    WARMING_SPARK = 2,
    PROTECT_1500 = 3,
    PROTECT_2000 = 4,
    OVERRUN_3000 = 5,
    OVERRUN_3500 = 6,
    OVERRUN_4000 = 7,
    OVERRUN_5000 = 8,
    OVERRUN_6000 = 9,
};

// The shaft speed in rpm at which a protection or a rev limit acts, as the
// functions page names it; 0 for a function without a speed.
constexpr int FunctionSpeedRpm(FunctionCode code)
{
    constexpr int kSpeeds[] = {0, 0, 0, 1500, 2000, 3000, 3500, 4000, 5000, 6000};
    return code >= 0 && code < static_cast<int>(std::size(kSpeeds)) ? kSpeeds[code] : 0;
}

struct WizardSettings {
    std::int32_t McuType = 0;        // 0 = PIC16F84, 1 = PIC16F628
    std::int32_t ModulatorType = 0;  // 0 = metal petal, 1 = cut-out in the metal
    std::int32_t Function1 = NONE;   // FunctionCode on FUNC1
    std::int32_t Function2 = NONE;   // FunctionCode on FUNC2
};

// A function may stand on one pin only; "no function" may stand on both.
inline bool FunctionsAreDistinct(const WizardSettings& settings)
{
    return settings.Function1 != settings.Function2 || settings.Function1 == NONE;
}

}  // namespace project
