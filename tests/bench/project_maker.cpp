#include "tests/bench/project_maker.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "project/curves/angle_tables.h"
#include "tests/support/file_bytes.h"
#include "wizard/generator/project_generator.h"

using namespace project;

namespace benchtest {

WizardSettings DefaultSettings()
{
    return {0, 0, ENGINE_STOP, WARMING_SPARK};
}

CurveChoice DefaultCurves()
{
    return {g_PresetAngleIndex[1], g_PresetAngleIndex[0], g_PresetAngleIndex[2]};
}

void MakeProject(const std::filesystem::path& folder, const WizardSettings& settings, const CurveChoice& curves,
                 FirmwareVersion version)
{
    std::filesystem::create_directories(folder);
    const fwtest::BuildRun run = fwtest::WriteAndAssemble(folder, settings, curves, version);
    if (!run.written)
        throw std::runtime_error("the source writer failed");
    if (run.assembler.status != 0)
        throw std::runtime_error("gpasm failed:\n" + run.assembler.output);
    // The names the wizard's assembler leaves, and nothing else beside the source.
    std::filesystem::rename(folder / "IGNITION.hex", folder / kImageFileName);
    for (const char* extra : {"IGNITION.cod", "IGNITION.lst"})
        std::filesystem::remove(folder / extra);
}

int PresetInRole(int k, int role)
{
    return (k + role) % kPresetCount;
}

void MakePresetRotationProject(const std::filesystem::path& folder, int k, FirmwareVersion version)
{
    MakeProject(folder, {k % 2, k / 2 % 2, NONE, NONE},
                {g_PresetAngleIndex[PresetInRole(k, 0)], g_PresetAngleIndex[PresetInRole(k, 1)],
                 g_PresetAngleIndex[PresetInRole(k, 2)]},
                version);
}

bench::BenchProject LoadMadeProject(const std::filesystem::path& folder)
{
    platform::Expected<bench::BenchProject> load = bench::LoadProject(folder);
    if (!load)
        throw std::runtime_error(load.error());
    return std::move(*load);
}

void MakeTogglingProject(const std::filesystem::path& folder)
{
    MakeProject(folder);
    const picsim::ProgramWords toggling = fwtest::AssembleSnippet(
        "    LIST p=16f84\n"
        "    __CONFIG 0x3FF1\n"  // watchdog off
        "    ORG 0\n"
        "    bsf 0x03,5\n"  // bank 1: every pin an output
        "    clrf 0x05\n"
        "    clrf 0x06\n"
        "    bcf 0x03,5\n"
        "    movlw 0xFF\n"
        "Loop\n"
        "    xorwf 0x05,F\n"
        "    xorwf 0x06,F\n"
        "    goto Loop\n"
        "    END\n");
    std::ofstream(folder / kImageFileName, std::ios::binary) << IntelHexText(toggling);
}

}  // namespace benchtest
