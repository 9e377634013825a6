#include "bench/core/image_assembly.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/format.h"
#include "project/image_check.h"
#include "project/project_folder.h"

extern char** environ;

namespace bench {
namespace {

// What gpasm writes in the folder: its image, listing and debugger file keep
// its own lower-case names; its messages go into the output file.
constexpr const char* kImageName = "IGNITION.hex";
constexpr int kPollMs = 2;

// A folder only this process can enter, removed with everything in it.
class PrivateFolder {
public:
    PrivateFolder()
    {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "ign-live-XXXXXX").string();
        if (!error && ::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool Made() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The line of the assembler's output that says what failed first: its first
// error, else its last line.
std::string FirstError(const std::string& output)
{
    std::istringstream lines(output);
    std::string line, last;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find("Error") != std::string::npos)
            return line;
        if (!line.empty())
            last = line;
    }
    return last;
}

// Starts the assembler in the folder, its input empty and both its output
// streams into `outputName` there; -1 when it could not be started.
pid_t StartAssembler(const std::filesystem::path& assembler, const PrivateFolder& folder, const char* outputName)
{
    const std::string program = assembler.string();
    const std::string output = (folder.Path() / outputName).string();
    std::vector<std::string> arguments = {program, "-w", "1", "-o", kImageName, "--", project::kSourceFileName};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.Path().c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// How a started assembler ended.
enum class Ending { Succeeded, Failed, Stopped, TooLong };

Ending AwaitAssembler(pid_t pid, const std::function<bool()>& stop)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAssemblyLimitMs);
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ending::Succeeded : Ending::Failed;
        const bool stopped = stop && stop();
        if (stopped || std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return stopped ? Ending::Stopped : Ending::TooLong;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

bool IsExecutableFile(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::filesystem::path> FindAssembler(std::string_view searchPath)
{
    while (!searchPath.empty()) {
        const std::size_t colon = searchPath.find(':');
        const std::string_view folder = searchPath.substr(0, colon);
        searchPath = colon == std::string_view::npos ? std::string_view() : searchPath.substr(colon + 1);
        if (folder.empty())
            continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / kAssemblerProgram;
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> FindAssembler()
{
    const char* path = std::getenv("PATH");
    return FindAssembler(path ? path : "");
}

platform::Expected<picsim::ProgramWords> AssembleImage(const std::filesystem::path& assembler,
                                                       std::string_view sourceBytes, std::int32_t mcuType,
                                                       const std::function<bool()>& stop)
{
    const PrivateFolder folder;
    if (!folder.Made())
        return platform::Unexpected("не удалось создать временную папку для сборки прошивки");
    if (!(std::ofstream(folder.Path() / project::kSourceFileName, std::ios::binary) << sourceBytes))
        return platform::Unexpected("не удалось записать исходный текст прошивки во временную папку");

    const pid_t pid = StartAssembler(assembler, folder, project::kAssemblerOutputName);
    if (pid < 0)
        return platform::Unexpected(platform::Format("не удалось запустить ассемблер %s", assembler.c_str()));
    switch (AwaitAssembler(pid, stop)) {
    case Ending::Stopped:
        return platform::Unexpected(kAssemblyStoppedReason);
    case Ending::TooLong:
        return platform::Unexpected(platform::Format("ассемблер не закончил сборку за %i с", kAssemblyLimitMs / 1000));
    case Ending::Failed:
        return platform::Unexpected("ассемблер завершился с ошибками: " +
                                    FirstError(ReadFile(folder.Path() / project::kAssemblerOutputName)));
    case Ending::Succeeded:
        break;
    }
    const std::string hex = ReadFile(folder.Path() / kImageName);
    if (const platform::Expected<void> whole = project::CheckImageIsWhole(hex, mcuType); !whole)
        return platform::Unexpected("образ прошивки не годится: " + whole.error());
    return picsim::ParseIntelHex(hex);
}

}  // namespace bench
