#include "tests/support/soffice.h"

namespace test_support {

bool SofficeInstalled()
{
    return RunShellCommand("command -v soffice").status == 0;
}

CommandRun RunSoffice(const std::filesystem::path& profile, const std::string& arguments)
{
    return RunShellCommand(
        "env LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 timeout 300 soffice --headless --norestore "
        "-env:UserInstallation=file://" +
        ShellQuoted(profile.string()) + " " + arguments);
}

}  // namespace test_support
