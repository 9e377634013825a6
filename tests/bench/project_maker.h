#pragma once
// Project folders as the wizard leaves them: IGNITION.ASM written by the real
// source writer and IGNITION.HEX assembled from it with gputils' gpasm.
#include <array>
#include <filesystem>
#include <string>

#include "bench/core/bench_project.h"
#include "project/curves/curve_state.h"
#include "project/settings/wizard_settings.h"
#include "project/source/firmware_versions.h"
#include "simulator/intel_hex.h"
#include "tests/project/firmware/firmware_build.h"
#include "tests/support/intel_hex_text.h"

namespace benchtest {

using test_support::IntelHexText;

// Option indexes of the three curves, in the roles the firmware selects.
using CurveChoice = fwtest::TestCurves;

// What a wizard run that accepts every default produces.
project::WizardSettings DefaultSettings();
CurveChoice DefaultCurves();

// Writes both files into `folder` (created if needed), as the wizard's
// `version` wrote them; throws std::runtime_error when writing or assembling
// fails.
void MakeProject(const std::filesystem::path& folder, const project::WizardSettings& settings = DefaultSettings(),
                 const CurveChoice& curves = DefaultCurves(),
                 project::FirmwareVersion version = project::kCurrentFirmware);

// Project `k` of a set in which every preset stands in every curve role:
// preset k on the default curve, k + 1 and k + 2 on curves 1 and 2, on the
// controller and shutter that k picks, without functions. PresetInRole says
// which preset a role of project k holds.
void MakePresetRotationProject(const std::filesystem::path& folder, int k,
                               project::FirmwareVersion version = project::kCurrentFirmware);
int PresetInRole(int k, int role);

// The bench's reading of a folder the test made; throws std::runtime_error
// with the bench's message when it refuses the folder.
bench::BenchProject LoadMadeProject(const std::filesystem::path& folder);

// A folder that the bench loads but whose IGNITION.HEX, beside the source of
// `MakeProject`, switches every output of the PIC16F84 as fast as it can.
void MakeTogglingProject(const std::filesystem::path& folder);

}  // namespace benchtest
