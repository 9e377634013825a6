#include "bench/core/bench_project.h"

#include <array>

#include "platform/format.h"
#include "project/source/project_reader.h"

using namespace project;

namespace bench {
namespace {

// Beyond the program, a chip has its identification and configuration words
// and its data EEPROM in the HEX's word space; any other address is not on it.
struct WordSpan {
    std::uint32_t first, end;
};
constexpr WordSpan kConfigurationWords = {0x2000, 0x2008};
constexpr std::uint32_t kDataEepromStart = 0x2100;
constexpr std::array<std::uint32_t, 2> kDataEepromBytes = {64, 128};

bool OnTheChip(std::uint32_t address, std::size_t chip)
{
    const WordSpan spans[] = {{0, kProgramWords[chip]},
                              kConfigurationWords,
                              {kDataEepromStart, kDataEepromStart + kDataEepromBytes[chip]}};
    for (const WordSpan& span : spans)
        if (address >= span.first && address < span.end)
            return true;
    return false;
}

// The bytes of one of the project's files, or what is wrong with it.
platform::Expected<std::string> ReadProjectFile(const std::filesystem::path& folder, const char* name)
{
    std::error_code error;
    if (!std::filesystem::exists(folder / name, error))
        return platform::Unexpected(std::string(name) + ": файла нет в папке " + folder.string());
    platform::Expected<std::string> bytes = ReadProjectFileBytes(folder / name);
    if (!bytes)
        return platform::Unexpected(std::string(name) + ": " + bytes.error());
    return bytes;
}

}  // namespace

platform::Expected<BenchProject> LoadProject(const std::filesystem::path& folder)
{
    BenchProject project;
    project.folder = folder;
    std::error_code error;
    if (!std::filesystem::exists(folder, error))
        return platform::Unexpected("Папка " + folder.string() + " не найдена");
    if (!std::filesystem::is_directory(folder, error))
        return platform::Unexpected(folder.string() + " — это не папка");

    const platform::Expected<std::string> hex = ReadProjectFile(folder, kImageFileName);
    if (!hex)
        return platform::Unexpected(hex.error());
    platform::Expected<picsim::ProgramWords> image = picsim::ParseIntelHex(*hex);
    if (!image)
        return platform::Unexpected(std::string(kImageFileName) + ": это не файл прошивки в формате Intel HEX (" +
                                    image.error() + ")");
    project.image = std::move(*image);

    const platform::Expected<std::string> source = ReadProjectFile(folder, kSourceFileName);
    if (!source)
        return platform::Unexpected(source.error());
    const ProjectReading reading = ReadProjectChoices(*source, kSourceFileName);
    if (!reading)
        return platform::Unexpected(reading.error());
    // A firmware its settings did not make is not judged by them; one an
    // earlier version made is, by that version's rules (see Verdict).
    if (reading->match.origin == SourceOrigin::kEditedByHand) {
        const LineDifference& first = reading->match.firstDifferences.front();
        return platform::Unexpected(std::string(kSourceFileName) + ": строка " + std::to_string(first.line) +
                                    " отличается от той, что записал бы мастер: " + ShownDifference(first));
    }
    project.version = reading->match.version;
    const ProjectChoices& choices = reading->choices;
    project.angleIndex = {choices.curveDefault.m_nAngleIndex, choices.curve1.m_nAngleIndex,
                          choices.curve2.m_nAngleIndex};
    project.functions = {static_cast<FunctionCode>(choices.settings.Function1),
                         static_cast<FunctionCode>(choices.settings.Function2)};
    const platform::Expected<FirmwareFacts> facts = ReadFirmwareFacts(*source);
    if (!facts)
        return platform::Unexpected(std::string(kSourceFileName) + ": " + facts.error());
    project.facts = *facts;

    const std::size_t chip = project.facts.chip == picsim::Chip::Pic16F84 ? 0 : 1;
    for (const auto& [address, word] : project.image) {
        if (OnTheChip(address, chip))
            continue;
        if (address < kConfigurationWords.first)
            return platform::Unexpected(std::string(kImageFileName) +
                                        ": программа не помещается в память процессора из строки LIST в " +
                                        kSourceFileName);
        return platform::Unexpected(platform::Format("%s: слово по адресу 0x%X лежит вне памяти процессора %s",
                                                     kImageFileName, address, ChipName(project)));
    }
    return project;
}
std::array<CurveTargets, 3> ProjectTargets(const BenchProject& project)
{
    return {TargetsOf(project.angleIndex[0]), TargetsOf(project.angleIndex[1]), TargetsOf(project.angleIndex[2])};
}

std::array<int, 2> ChosenFunctionRpms(const BenchProject& project)
{
    return {FunctionSpeedRpm(project.functions[0]), FunctionSpeedRpm(project.functions[1])};
}

const char* ChipName(const BenchProject& project)
{
    return project.facts.chip == picsim::Chip::Pic16F84 ? "PIC16F84" : "PIC16F628";
}

const char* ShutterName(const BenchProject& project)
{
    return project.facts.metalPetal ? "металлический лепесток" : "вырез в металле";
}

std::string BuildDescription(const BenchProject& project)
{
    return std::string(ChipName(project)) + ", " + ShutterName(project);
}

std::string ProjectName(const BenchProject& project)
{
    std::error_code error;
    std::filesystem::path whole = std::filesystem::absolute(project.folder, error).lexically_normal();
    if (!whole.has_filename())
        whole = whole.parent_path();
    return whole.filename().string();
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
