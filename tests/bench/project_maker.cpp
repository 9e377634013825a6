#include "tests/bench/project_maker.h"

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

void MakeProject(const std::filesystem::path& folder, const WizardSettings& settings, const CurveChoice& curves)
{
    std::filesystem::create_directories(folder);
    const fwtest::BuildRun run = fwtest::WriteAndAssemble(folder, settings, curves);
    if (!run.written)
        throw std::runtime_error("the source writer failed");
    if (run.assembler.status != 0)
        throw std::runtime_error("gpasm failed:\n" + run.assembler.output);
    // The names the wizard's assembler leaves, and nothing else beside the source.
    std::filesystem::rename(folder / "IGNITION.hex", folder / kImageFileName);
    for (const char* extra : {"IGNITION.cod", "IGNITION.lst"})
        std::filesystem::remove(folder / extra);
}

bench::BenchProject LoadMadeProject(const std::filesystem::path& folder)
{
    platform::Expected<bench::BenchProject> load = bench::LoadProject(folder);
    if (!load)
        throw std::runtime_error(load.error());
    return std::move(*load);
}

}  // namespace benchtest
