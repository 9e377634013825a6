#include "wizard/generator/project_generator.h"

#include <vector>

#include "platform/format.h"
#include "platform/output_file.h"
#include "project/image_check.h"
#include "project/source/source_writer.h"

using namespace project;

using platform::Format;
using platform::Shell;

namespace {

constexpr int kLastFolderNumber = 9999;
// Pauses of the action, in milliseconds.
constexpr int kFolderSettleMs = 500;
constexpr int kSourcePollMs = 1000;
constexpr int kAfterDeleteMs = 500;
// How much of the end of the assembler's output is read for the message.
constexpr std::size_t kOutputTailBytes = 4096;
// An image larger than this is not one of a 2048-word controller.
constexpr std::size_t kImageSizeLimit = 1024 * 1024;

std::string PathIn(const std::string& folder, const std::string& name)
{
    return Format("%s/%s", folder.c_str(), name.c_str());
}

struct ProjectFolder {
    std::string name;  // IGN_nnnn
    platform::Folder folder;
};

// Claims the first free IGN_nnnn (a file of that name counts as taken) and
// holds it. Creating the folder is the claim: when another run made it first,
// the next number is taken. The folder counts as created when, a moment
// later, its name still names the folder this run made.
std::optional<ProjectFolder> CreateProjectFolder(Shell& shell, const std::string& currentDir)
{
    for (int number = 1; number <= kLastFolderNumber; ++number) {
        const std::string name = Format(kProjectFolderFormat, number);
        const std::string path = PathIn(currentDir, name);
        if (shell.PathExists(path))
            continue;
        platform::NewFolder created = shell.CreateFolder(path);
        if (created.existed)
            continue;
        shell.Sleep(kFolderSettleMs);
        if (!created.folder.IsStillAtItsPath())
            return std::nullopt;
        return ProjectFolder{name, std::move(created.folder)};
    }
    return std::nullopt;
}

// Waits until the file exists, pausing at least once, for a bounded time.
bool WaitForFile(Shell& shell, const std::string& path)
{
    for (int waited = 0; waited < kSourceWaitLimitMs; waited += kSourcePollMs) {
        shell.Sleep(kSourcePollMs);
        if (shell.PathExists(path))
            return true;
    }
    return false;
}

// The last lines the assembler printed, fit for a message box: carriage
// returns dropped, other control characters made blanks, blank lines at the
// end left out. Empty when it printed nothing.
std::string EndOfOutput(const platform::Folder& folder, const std::string& folderName)
{
    std::string tail = folder.ReadTail(kAssemblerOutputName, kOutputTailBytes);
    if (tail.size() == kOutputTailBytes)
        tail.erase(0, tail.find('\n') + 1);  // the first line is cut; without a line end, keep it all
    std::vector<std::string> lines(1);
    for (const char c : tail) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += (byte < 0x20 && c != '\t') || byte == 0x7F ? ' ' : c;
    }
    while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos)
        lines.pop_back();
    if (lines.empty())
        return {};
    std::string end = Format(kAssemblerOutputHeading, folderName.c_str());
    const std::size_t first = lines.size() > kAssemblerOutputLines ? lines.size() - kAssemblerOutputLines : 0;
    for (std::size_t i = first; i < lines.size(); ++i)
        end += (i > first ? "\n" : "") + lines[i];
    return end;
}

// Reads the image back from the held folder and judges it whole.
platform::Expected<void> CheckImage(const platform::Folder& folder, std::int32_t mcuType)
{
    const std::optional<std::string> image = folder.ReadFile(kImageFileName, kImageSizeLimit);
    if (!image)
        return platform::Unexpected("файл не удаётся прочитать или он слишком велик");
    return CheckImageIsWhole(*image, mcuType);
}

// Starts the assembler on the project and waits, within the limit, for it to
// end; then removes its debugger file. Fails with what went wrong and the end
// of its output when it left no whole image; an image that is not whole is
// removed.
platform::Expected<void> RunAssembler(Shell& shell, const ProjectFolder& project, std::int32_t mcuType, int limitMs)
{
    const platform::Folder& folder = project.folder;
    const std::optional<platform::ProgramId> run = shell.StartProgram(
        kAssemblerName, Format(kAssemblerParameters, project.name.c_str()), folder, kAssemblerOutputName);
    bool ended = run && shell.ProgramEnded(*run);
    for (int waited = 0; run && !ended && waited < limitMs; waited += kAssemblerPollMs) {
        shell.Sleep(kAssemblerPollMs);
        ended = shell.ProgramEnded(*run);
    }
    shell.DeleteFile(folder, kDebuggerFileName);
    shell.Sleep(kAfterDeleteMs);

    std::string failure;
    if (!run)
        failure = kAssemblerNotStartedMessage;
    else if (!ended)
        failure = Format(kAssemblerStillRunningMessage, (limitMs + 999) / 1000);
    else if (!folder.HasRegularFile(kImageFileName))
        failure = kAssemblerFailedMessage;
    else if (const platform::Expected<void> whole = CheckImage(folder, mcuType); !whole) {
        failure = Format(kImageIncompleteMessage, whole.error().c_str());
        shell.DeleteFile(folder, kImageFileName);
    } else
        return {};
    return platform::Unexpected(failure + EndOfOutput(folder, project.name));
}

}  // namespace

platform::Expected<void> GenerateProject(Shell& shell, const WizardSettings& settings, const WizardCurves& curves,
                                         const std::tm& localTime, int assemblerLimitMs)
{
    // Without a current directory the paths would point at the file system's
    // root; treat it as a folder that cannot be created.
    const std::string currentDir = shell.CurrentDirectory();
    if (currentDir.empty())
        return platform::Unexpected(kFolderFailedMessage);
    const std::optional<ProjectFolder> project = CreateProjectFolder(shell, currentDir);
    if (!project)
        return platform::Unexpected(kFolderFailedMessage);

    // The source is made new inside the held folder, never through a link.
    const std::string& folderPath = project->folder.Path();
    platform::OutputFile source;
    const bool created = source.Create(project->folder, kSourceFileName);
    if (WriteIgnitionSource(source, settings, curves, localTime) != 1) {
        // A source cut short (a full disk) must not stay as if it were whole.
        if (created)
            shell.DeleteFile(project->folder, kSourceFileName);
        return platform::Unexpected(kSourceFailedMessage);
    }
    if (!WaitForFile(shell, PathIn(folderPath, kSourceFileName)))
        return platform::Unexpected(kSourceFailedMessage);
    // The folder window and a Windows assembler find the folder by its name
    // (the stand-in works in the held folder it is handed), which must
    // therefore still name this run's folder.
    if (!project->folder.IsStillAtItsPath())
        return platform::Unexpected(kFolderFailedMessage);

    const platform::Expected<void> assembled = shell.PathExists(PathIn(currentDir, kAssemblerName))
                                                   ? RunAssembler(shell, *project, settings.McuType, assemblerLimitMs)
                                                   : platform::Unexpected(kNoAssemblerMessage);
    shell.OpenFolder(folderPath);
    return assembled;
}
