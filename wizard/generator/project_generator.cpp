#include "wizard/generator/project_generator.h"

#include "platform/format.h"
#include "wizard/generator/source_writer.h"

using platform::Format;
using platform::Shell;

namespace {

constexpr int kLastFolderNumber = 9999;
// Pauses of the action, in milliseconds.
constexpr int kFolderSettleMs = 500;
constexpr int kSourcePollMs = 1000;
constexpr int kAssemblerRunMs = 2000;
constexpr int kAfterDeleteMs = 500;

std::string PathIn(const std::string& folder, const std::string& name)
{
    return Format("%s/%s", folder.c_str(), name.c_str());
}

// Creates the first free IGN_nnnn (a file of that name counts as taken) and
// returns its name. The folder counts as created when it exists a moment
// after the create call, whatever the call itself reported.
std::optional<std::string> CreateProjectFolder(Shell& shell, const std::string& currentDir)
{
    for (int number = 1; number <= kLastFolderNumber; ++number) {
        const std::string name = Format("IGN_%.4i", number);
        const std::string path = PathIn(currentDir, name);
        if (shell.PathExists(path))
            continue;
        shell.CreateFolder(path);
        shell.Sleep(kFolderSettleMs);
        if (!shell.PathExists(path))
            return std::nullopt;
        return name;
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

} // namespace

std::optional<std::string> GenerateProject(Shell& shell, const WizardSettings& settings, const WizardCurves& curves,
                                           const std::tm& localTime)
{
    // Without a current directory the paths would point at the file system's
    // root; treat it as a folder that cannot be created.
    const std::string currentDir = shell.CurrentDirectory();
    if (currentDir.empty())
        return kFolderFailedMessage;
    const std::optional<std::string> name = CreateProjectFolder(shell, currentDir);
    if (!name)
        return kFolderFailedMessage;

    const std::string folder = PathIn(currentDir, *name);
    const std::string source = PathIn(folder, kSourceFileName);
    if (WriteIgnitionSource(source, settings, curves, localTime) != 1 || !WaitForFile(shell, source))
        return kSourceFailedMessage;

    std::optional<std::string> failure;
    if (shell.PathExists(PathIn(currentDir, kAssemblerName))) {
        // The assembler is not awaited: it gets a fixed time, then its
        // debugger file is removed, whether or not it has finished.
        shell.StartProgram(kAssemblerName, Format(kAssemblerParameters, name->c_str()));
        shell.Sleep(kAssemblerRunMs);
        shell.DeleteFile(PathIn(folder, "IGNITION.COD"));
        shell.Sleep(kAfterDeleteMs);
    } else {
        failure = kNoAssemblerMessage;
    }
    shell.OpenFolder(folder);
    return failure;
}
