#include "tests/packaging/launcher_run.h"

#include <fstream>
#include <unistd.h>

namespace launcher_run {

using test_support::ReadWholeFile;
using test_support::ShellQuoted;

void WriteFakeFlintara(const fs::path& file)
{
    std::ofstream(file, std::ios::binary) << "#!/bin/sh\npwd -P > \"$FAKE_FLINTARA_RECORD\"\n";
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

std::string FakeFlintaraFolder(const fs::path& record)
{
    std::string folder = ReadWholeFile(record);
    if (!folder.empty() && folder.back() == '\n')
        folder.pop_back();
    return folder;
}

test_support::CommandRun RunLauncher(const fs::path& launcher, const Start& start)
{
    std::string line = "timeout -k 5 60 ";
    if (start.asOrdinaryUser && ::getuid() == 0)
        line += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    line += start.display.empty()
                ? "env -u DISPLAY -u WAYLAND_DISPLAY "
                : "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=" + ShellQuoted(start.display) + " ";
    line += "HOME=" + ShellQuoted(start.home.string()) + " PATH=" + ShellQuoted(start.path) +
            " FAKE_FLINTARA_RECORD=" + ShellQuoted(start.record.string()) + " " + ShellQuoted(launcher.string());
    if (!start.program.empty())
        line += " " + ShellQuoted(start.program);
    // The menu starts programs in the home folder.
    return test_support::RunShellCommand(line, start.home);
}

std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        entries[name] = entry.is_regular_file() ? ReadWholeFile(entry.path()) : std::string("<folder>");
    }
    return entries;
}

}  // namespace launcher_run
