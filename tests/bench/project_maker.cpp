#include "tests/bench/project_maker.h"

#include <stdexcept>
#include <vector>

#include "platform/format.h"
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

std::string IntelHexText(const picsim::ProgramWords& words)
{
    std::string text;
    auto record = [&](std::uint32_t address, int type, const std::vector<std::uint8_t>& data) {
        std::uint8_t sum = static_cast<std::uint8_t>(data.size() + (address >> 8) + address + type);
        text += platform::Format(":%02zX%04X%02X", data.size(), address & 0xFFFF, type);
        for (const std::uint8_t byte : data) {
            text += platform::Format("%02X", byte);
            sum = static_cast<std::uint8_t>(sum + byte);
        }
        text += platform::Format("%02X\r\n", static_cast<std::uint8_t>(-sum));
    };
    for (auto it = words.begin(); it != words.end();) {
        // Up to eight consecutive words per record.
        const std::uint32_t first = it->first;
        std::vector<std::uint8_t> data;
        for (; it != words.end() && it->first == first + data.size() / 2 && data.size() < 16; ++it) {
            data.push_back(static_cast<std::uint8_t>(it->second));
            data.push_back(static_cast<std::uint8_t>(it->second >> 8));
        }
        record(first * 2, 0, data);
    }
    record(0, 1, {});
    return text;
}

}  // namespace benchtest
