#include "bench/core/bench_project.h"

#include <stdexcept>

#include "project/source/project_reader.h"

using namespace project;

namespace bench {
namespace {

constexpr std::uint32_t kProgramWords[] = {1024, 2048};  // PIC16F84, PIC16F628
constexpr std::uint32_t kConfigSpace = 0x2000;

// The bytes of one of the project's files, or what is wrong with it.
std::string ReadProjectFile(const std::filesystem::path& folder, const char* name, std::string& bytes)
{
    std::error_code error;
    if (!std::filesystem::exists(folder / name, error))
        return std::string(name) + ": файла нет в папке " + folder.string();
    if (std::string fault = ReadProjectFileBytes(folder / name, bytes); !fault.empty())
        return std::string(name) + ": " + fault;
    return {};
}

// Fills the project from the folder's files; returns what is wrong, if anything.
std::string Read(BenchProject& project)
{
    std::error_code error;
    if (!std::filesystem::is_directory(project.folder, error))
        return "Папка " + project.folder.string() + " не найдена";

    std::string hex, source;
    if (std::string problem = ReadProjectFile(project.folder, kImageFileName, hex); !problem.empty())
        return problem;
    try {
        project.image = picsim::ParseIntelHex(hex);
    } catch (const std::runtime_error& e) {
        return std::string(kImageFileName) + ": это не файл прошивки в формате Intel HEX (" + e.what() + ")";
    }

    if (std::string problem = ReadProjectFile(project.folder, kSourceFileName, source); !problem.empty())
        return problem;
    const ProjectReading reading = ReadProjectChoices(source, kSourceFileName);
    if (!reading.choices)
        return reading.message;
    const ProjectChoices& choices = *reading.choices;
    project.angleIndex = {choices.curveDefault.m_nAngleIndex, choices.curve1.m_nAngleIndex,
                          choices.curve2.m_nAngleIndex};
    project.functions = {static_cast<FunctionCode>(choices.settings.Function1),
                         static_cast<FunctionCode>(choices.settings.Function2)};
    const FactsReading facts = ReadFirmwareFacts(source);
    if (!facts.facts)
        return std::string(kSourceFileName) + ": " + facts.problem;
    project.facts = *facts.facts;

    const std::uint32_t words = kProgramWords[project.facts.chip == picsim::Chip::Pic16F84 ? 0 : 1];
    for (const auto& [address, word] : project.image)
        if (address >= words && address < kConfigSpace)
            return std::string(kImageFileName) + ": программа не помещается в память процессора из строки LIST в " +
                   kSourceFileName;
    return {};
}

}  // namespace

ProjectLoad LoadProject(const std::filesystem::path& folder)
{
    ProjectLoad load;
    BenchProject project;
    project.folder = folder;
    load.message = Read(project);
    if (load.message.empty())
        load.project = std::move(project);
    return load;
}

std::array<CurveTargets, 3> ProjectTargets(const BenchProject& project)
{
    return {TargetsOf(project.angleIndex[0]), TargetsOf(project.angleIndex[1]), TargetsOf(project.angleIndex[2])};
}

std::array<int, 2> ChosenFunctionRpms(const BenchProject& project)
{
    return {FunctionSpeedRpm(project.functions[0]), FunctionSpeedRpm(project.functions[1])};
}

std::string BuildDescription(const BenchProject& project)
{
    return std::string(project.facts.chip == picsim::Chip::Pic16F84 ? "PIC16F84" : "PIC16F628") + ", " +
           (project.facts.metalPetal ? "металлический лепесток" : "вырез в металле");
}

std::optional<std::filesystem::path> NewestProjectFolder(const std::filesystem::path& directory)
{
    std::optional<std::filesystem::path> newest;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string folder = entry.path().filename().string();
        if (!entry.is_directory(error) || !IsProjectFolderName(folder))
            continue;
        if (!newest || folder > newest->filename().string())
            newest = entry.path();
    }
    return newest;
}

}  // namespace bench
