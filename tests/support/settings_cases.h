#pragma once
// Every settings record that the wizard's pages can produce: two controllers,
// two shutters, and the function pairs that the functions page lets through.
#include <vector>

#include "project/settings/wizard_settings.h"

namespace test_support {

inline std::vector<project::WizardSettings> EverySettingsThePagesAllow()
{
    std::vector<project::WizardSettings> all;
    for (int mcu = 0; mcu < 2; ++mcu)
        for (int modulator = 0; modulator < 2; ++modulator)
            for (int f1 = project::NONE; f1 <= project::OVERRUN_6000; ++f1)
                for (int f2 = project::NONE; f2 <= project::OVERRUN_6000; ++f2)
                    if (const project::WizardSettings settings{mcu, modulator, f1, f2};
                        project::FunctionsAreDistinct(settings))
                        all.push_back(settings);
    return all;
}

}  // namespace test_support
