#include "tests/project/firmware/firmware_build.h"

#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/cp1251.h"
#include "project/curves/angle_tables.h"
#include "project/source/source_writer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace fwtest {

TestCurves DistinctPresetCurves()
{
    return {g_PresetAngleIndex[1], g_PresetAngleIndex[3], g_PresetAngleIndex[5]};
}

std::uint32_t AssembledFirmware::Symbol(const std::string& name) const
{
    // A row of the symbol table is the name, blanks and eight hex digits.
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream row(line);
        std::string first, value, rest;
        if (row >> first >> value && !(row >> rest) && first == name && value.size() == 8 &&
            value.find_first_not_of("0123456789ABCDEF") == std::string::npos)
            return static_cast<std::uint32_t>(std::stoul(value, nullptr, 16));
    }
    throw std::out_of_range("no symbol " + name + " in the listing");
}

ProgramWords AssembleSnippet(const std::string& source)
{
    const TempDir folder;
    std::ofstream(folder.path() / "snippet.asm", std::ios::binary) << source;
    const test_support::CommandRun run =
        test_support::RunShellCommand("'" GPASM_PROGRAM "' -o snippet.hex snippet.asm", folder.path());
    if (run.status != 0)
        throw std::runtime_error("gpasm failed:\n" + run.output);
    return ReadIntelHexFile(folder / "snippet.hex").value();
}

BuildRun WriteAndAssemble(const std::filesystem::path& folder, const WizardSettings& settings, const TestCurves& curves,
                          FirmwareVersion version, const SourceEdit& edit)
{
    CurveState curveDefault, curve1, curve2;
    for (auto [state, indexes] : {std::pair{&curveDefault, &curves.curveDefault}, std::pair{&curve1, &curves.curve1},
                                  std::pair{&curve2, &curves.curve2}}) {
        state->m_nAngleIndex = *indexes;
        state->m_strTable = BuildTableText(*indexes);
        for (int k = 0; k < kPresetCount; ++k)
            if (g_PresetAngleIndex[k] == *indexes)
                state->m_nPreset = k;
    }
    std::tm when{};
    when.tm_year = 124;
    when.tm_mon = 2;
    when.tm_mday = 1;
    BuildRun run;
    const std::string path = (folder / kSourceFileName).string();
    if (version == kCurrentFirmware) {
        run.written = WriteIgnitionSource(path, settings, {&curveDefault, &curve1, &curve2}, when) == 1;
    } else {
        const std::optional<std::string> text =
            BuildVersionSource({settings, curveDefault, curve1, curve2}, when, version);
        const platform::Cp1251Result bytes = platform::Utf8ToCp1251(text.value_or(""));
        run.written = text && bytes.ok && std::ofstream(path, std::ios::binary) << bytes.bytes;
    }
    if (run.written && edit) {
        std::string text = test_support::ReadWholeFile(path);
        edit(text);
        std::ofstream(path, std::ios::binary) << text;
    }
    run.assembler = test_support::RunShellCommand("'" GPASM_PROGRAM "' -o IGNITION.hex IGNITION.ASM", folder);
    return run;
}

AssembledFirmware AssembleFirmware(const WizardSettings& settings, const TestCurves& curves, FirmwareVersion version,
                                   const SourceEdit& edit)
{
    const TempDir folder;
    BuildRun run = WriteAndAssemble(folder.path(), settings, curves, version, edit);
    AssembledFirmware result;
    result.written = run.written;
    result.assemblerStatus = run.assembler.status;
    result.assemblerOutput = std::move(run.assembler.output);
    if (result.assemblerStatus == 0)
        result.words = ReadIntelHexFile(folder / "IGNITION.hex").value();
    result.listing = test_support::ReadWholeFile(folder.path() / "IGNITION.lst");
    return result;
}

}  // namespace fwtest
