#include "tests/firmware/firmware_build.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

#include "wizard/curves/angle_tables.h"
#include "wizard/generator/source_writer.h"

namespace fwtest {
namespace {

namespace fs = std::filesystem;

// A folder under the system's temporary directory, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "ignition_fw_XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        m_path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

std::string ReadWholeFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs a shell command, returning its exit status and its combined output.
int RunCommand(const std::string& command, std::string& output) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot start: " + command);
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TestCurves DistinctPresetCurves() {
    return {g_PresetAngleIndex[1], g_PresetAngleIndex[3], g_PresetAngleIndex[5]};
}

std::uint32_t AssembledFirmware::Symbol(const std::string& name) const {
    static const std::regex row(R"(^(\S+)\s+([0-9A-F]{8})\s*$)");
    std::istringstream lines(listing);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line))
        if (std::regex_match(line, match, row) && match[1] == name)
            return static_cast<std::uint32_t>(std::stoul(match[2], nullptr, 16));
    throw std::out_of_range("no symbol " + name + " in the listing");
}

ProgramWords AssembleSnippet(const std::string& source) {
    TemporaryFolder folder;
    {
        std::ofstream file(folder.Path() / "snippet.asm", std::ios::binary);
        file << source;
    }
    std::string output;
    const int status = RunCommand("cd '" + folder.Path().string() + "' && '" GPASM_PROGRAM
                                  "' -o snippet.hex snippet.asm",
                                  output);
    if (status != 0) throw std::runtime_error("gpasm failed:\n" + output);
    return ReadIntelHexFile((folder.Path() / "snippet.hex").string());
}

AssembledFirmware AssembleFirmware(const WizardSettings& settings, const TestCurves& curves) {
    CurveState curveDefault, curve1, curve2;
    curveDefault.m_strTable = BuildTableText(curves.curveDefault);
    curve1.m_strTable = BuildTableText(curves.curve1);
    curve2.m_strTable = BuildTableText(curves.curve2);
    const WizardCurves wizardCurves{&curveDefault, &curve1, &curve2};
    std::tm when{};
    when.tm_year = 124;
    when.tm_mon = 2;
    when.tm_mday = 1;

    TemporaryFolder folder;
    const fs::path source = folder.Path() / "IGNITION.ASM";
    const fs::path hex = folder.Path() / "IGNITION.hex";
    AssembledFirmware result;
    result.written = WriteIgnitionSource(source.string(), settings, wizardCurves, when) == 1;
    result.assemblerStatus = RunCommand("cd '" + folder.Path().string() + "' && '" GPASM_PROGRAM
                                        "' -o IGNITION.hex IGNITION.ASM",
                                        result.assemblerOutput);
    if (result.assemblerStatus == 0) result.words = ReadIntelHexFile(hex.string());
    result.listing = ReadWholeFile(folder.Path() / "IGNITION.lst");
    return result;
}

} // namespace fwtest
