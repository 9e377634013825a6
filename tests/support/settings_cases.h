#pragma once
// Every settings record that the wizard's pages can produce: two controllers,
// two shutters, and the function pairs that the functions page lets through.
#include <vector>

#include "wizard/settings/wizard_settings.h"

namespace test_support {

inline std::vector<WizardSettings> EverySettingsThePagesAllow()
{
    std::vector<WizardSettings> all;
    for (int mcu = 0; mcu < 2; ++mcu)
        for (int modulator = 0; modulator < 2; ++modulator)
            for (int f1 = NONE; f1 <= OVERRUN_6000; ++f1)
                for (int f2 = NONE; f2 <= OVERRUN_6000; ++f2)
                    if (const WizardSettings settings{mcu, modulator, f1, f2}; FunctionsAreDistinct(settings))
                        all.push_back(settings);
    return all;
}

}  // namespace test_support
