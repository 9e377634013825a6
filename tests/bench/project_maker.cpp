#include "tests/bench/project_maker.h"

#include <ctime>
#include <stdexcept>
#include <vector>

#include "platform/format.h"
#include "tests/support/file_bytes.h"
#include "wizard/curves/angle_tables.h"
#include "wizard/curves/table_builder.h"
#include "wizard/generator/source_writer.h"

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
    CurveState curveDefault, curve1, curve2;
    for (auto [state, indexes] : {std::pair{&curveDefault, &curves.curveDefault}, std::pair{&curve1, &curves.curve1},
                                  std::pair{&curve2, &curves.curve2}}) {
        state->m_nAngleIndex = *indexes;
        state->m_strTable = BuildTableText(*indexes);
    }
    // The presets the indexes come from, where they do, as the curve page stores them.
    for (CurveState* state : {&curveDefault, &curve1, &curve2})
        for (int k = 0; k < kPresetCount; ++k)
            if (g_PresetAngleIndex[k] == state->m_nAngleIndex)
                state->m_nPreset = k;
    std::tm when{};
    when.tm_year = 124;
    when.tm_mon = 2;
    when.tm_mday = 1;
    const std::string source = (folder / "IGNITION.ASM").string();
    if (WriteIgnitionSource(source, settings, {&curveDefault, &curve1, &curve2}, when) != 1)
        throw std::runtime_error("the source writer failed");
    const test_support::CommandRun run = test_support::RunShellCommand(
        "'" GPASM_PROGRAM "' -q IGNITION.ASM && mv IGNITION.hex IGNITION.HEX && rm -f IGNITION.cod IGNITION.lst",
        folder);
    if (run.status != 0)
        throw std::runtime_error("gpasm failed:\n" + run.output);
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
