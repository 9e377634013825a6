#pragma once
// Test fixture: the IGNITION.ASM that the wizard writes for given settings and
// curves, written by the real source writer into a temporary folder and
// assembled there with gputils' gpasm.
#include <array>
#include <string>

#include "simulator/intel_hex.h"
#include "wizard/curves/curve_state.h"
#include "wizard/curves/table_builder.h"
#include "wizard/settings/wizard_settings.h"

namespace fwtest {

// The firmware tests speak of the simulator's chips, ports and images directly.
using namespace picsim;

// The option indexes of the three curves, in the roles the firmware selects.
struct TestCurves {
    std::array<int, kSpeedPointCount> curveDefault;
    std::array<int, kSpeedPointCount> curve1;
    std::array<int, kSpeedPointCount> curve2;
};

// Three different presets, so that every table differs from the others.
TestCurves DistinctPresetCurves();

struct AssembledFirmware {
    bool written = false;      // the writer reported success
    int assemblerStatus = -1;  // gpasm's exit status
    std::string assemblerOutput;
    ProgramWords words;   // the HEX image; empty when assembling failed
    std::string listing;  // gpasm's listing file

    // Value of a label or symbol from the listing's symbol table; throws
    // std::out_of_range when the listing has no such symbol.
    std::uint32_t Symbol(const std::string& name) const;
};

// Assembles a small test program (processor chosen by its LIST line).
ProgramWords AssembleSnippet(const std::string& source);

AssembledFirmware AssembleFirmware(const WizardSettings& settings, const TestCurves& curves);

// Program-memory addresses of the three tables.
constexpr std::uint32_t kTable1Address = 0x0100;
constexpr std::uint32_t kTable2Address = 0x0200;
constexpr std::uint32_t kTableDefaultAddress = 0x0300;

}  // namespace fwtest
