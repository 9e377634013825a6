#pragma once
// Test fixture: the IGNITION.ASM that the wizard writes for given settings and
// curves, written by the real source writer into a temporary folder and
// assembled there with gputils' gpasm.
#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "project/curves/curve_state.h"
#include "project/curves/table_builder.h"
#include "project/settings/wizard_settings.h"
#include "project/source/firmware_versions.h"
#include "project/source/source_writer.h"
#include "simulator/intel_hex.h"
#include "tests/support/file_bytes.h"

namespace fwtest {

// The firmware tests speak of the simulator's chips, ports and images directly.
using namespace picsim;

// The option indexes of the three curves, in the roles the firmware selects.
struct TestCurves {
    std::array<int, project::kSpeedPointCount> curveDefault;
    std::array<int, project::kSpeedPointCount> curve1;
    std::array<int, project::kSpeedPointCount> curve2;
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

// Writes IGNITION.ASM for the settings and curves into `folder`, as a wizard
// run that chose them would (each curve's preset where its indexes are one,
// a fixed date), and assembles it there with gpasm into IGNITION.hex and
// IGNITION.lst. Returns whether the writer succeeded and gpasm's run. An
// earlier version's source is the one that version wrote for these choices;
// `edit`, when given, changes the written text (cp1251) before it is assembled.
struct BuildRun {
    bool written = false;
    test_support::CommandRun assembler;
};
using SourceEdit = std::function<void(std::string& text)>;
BuildRun WriteAndAssemble(const std::filesystem::path& folder, const project::WizardSettings& settings,
                          const TestCurves& curves, project::FirmwareVersion version = project::kCurrentFirmware,
                          const SourceEdit& edit = {});

AssembledFirmware AssembleFirmware(const project::WizardSettings& settings, const TestCurves& curves,
                                   project::FirmwareVersion version = project::kCurrentFirmware,
                                   const SourceEdit& edit = {});

}  // namespace fwtest
