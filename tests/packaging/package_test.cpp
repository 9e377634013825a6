// The Debian package as built from a Release tree: exactly the files each
// program needs, dependencies on the libraries, gputils and Qt's platform
// plugins, menu entries and metainfo that the desktop's own tools accept, and
// a launcher that finds the stand-in and Flintara where the package puts them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "tests/packaging/launcher_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::CommandRun;
using test_support::ReadWholeFile;
using test_support::RunShellCommand;
using test_support::ShellQuoted;

const char* const kExecutable = "-rwxr-xr-x";
const char* const kData = "-rw-r--r--";

// The program each menu entry starts, where it is not the program itself.
// Programs whose menu entry starts them through the work-folder launcher.
const std::map<std::string, std::string> kEntryStarts = {{"Flintara", "FlintaraLauncher"},
                                                         {"IgnitionBench", "FlintaraLauncher IgnitionBench"}};

std::vector<std::string> Programs()
{
    std::istringstream list(PACKAGED_PROGRAMS);
    std::vector<std::string> programs;
    for (std::string program; list >> program;)
        programs.push_back(program);
    return programs;
}

std::string AppId(const std::string& program)
{
    return APP_ID_PREFIX "." + program;
}

// The stand-in's place in the package, from the launcher's place in usr/bin.
std::string StandInPath()
{
    return (fs::path("usr/bin") / STAND_IN_FROM_BIN).lexically_normal().string();
}

// The value of a key in a desktop entry.
std::string EntryValue(const std::string& entry, const std::string& key)
{
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(key + "="))
            return line.substr(key.size() + 1);
    return {};
}

class Package : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<fs::path> packages;
        for (const fs::directory_entry& entry : fs::directory_iterator(PACKAGE_TREE))
            if (entry.path().extension() == ".deb")
                packages.push_back(entry.path());
        ASSERT_EQ(packages.size(), 1u) << "one package expected in " PACKAGE_TREE;
        m_deb = packages.front();
        const CommandRun run =
            RunShellCommand("dpkg-deb -x " + ShellQuoted(m_deb.string()) + " " + ShellQuoted(m_root.path().string()));
        ASSERT_EQ(run.status, 0) << run.output;
    }

    std::string Field(const std::string& name)
    {
        const CommandRun run = RunShellCommand("dpkg-deb -f " + ShellQuoted(m_deb.string()) + " " + name);
        EXPECT_EQ(run.status, 0) << run.output;
        return run.output.substr(0, run.output.find_last_not_of('\n') + 1);
    }

    fs::path m_deb;
    TempDir m_root;
};

TEST_F(Package, HoldsEachProgramWithItsEntryIconAndMetainfoTheLauncherAndTheStandInAndNothingElse)
{
    std::map<std::string, std::string> expected = {
        {"usr/bin/FlintaraLauncher", kExecutable},
        {StandInPath(), kExecutable},
    };
    for (const std::string& program : Programs()) {
        expected.emplace("usr/bin/" + program, kExecutable);
        expected.emplace("usr/share/applications/" + AppId(program) + ".desktop", kData);
        expected.emplace("usr/share/metainfo/" + AppId(program) + ".metainfo.xml", kData);
        expected.emplace("usr/share/icons/hicolor/scalable/apps/" + AppId(program) + ".svg", kData);
    }

    const CommandRun run = RunShellCommand("dpkg-deb --contents " + ShellQuoted(m_deb.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    std::map<std::string, std::string> files;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string mode, owner, size, date, time, path;
        fields >> mode >> owner >> size >> date >> time >> path;
        EXPECT_EQ(owner, "root/root") << line;
        if (mode.front() != 'd')
            files.emplace(path.substr(path.find('/') + 1), mode);
    }
    EXPECT_EQ(files, expected);
    EXPECT_EQ(Field("Package"), PACKAGE_NAME);
    EXPECT_EQ(Field("Version"), std::string(PROJECT_VERSION) + "-1");
}

TEST_F(Package, DependsOnTheBinariesLibrariesGputilsAndQtPlatformPluginsButNoSanitizer)
{
    std::set<std::string> names;
    std::istringstream depends(Field("Depends"));
    for (std::string item; std::getline(depends, item, ',');) {
        std::istringstream words(item);
        std::string name;
        words >> name;
        names.insert(name);
    }
    for (const char* needed : {"gputils", "qt6-qpa-plugins", "libqt6widgets6", "libqt6svg6", "libc6"})
        EXPECT_TRUE(names.contains(needed)) << needed << " missing from " << Field("Depends");
    for (const std::string& name : names)
        EXPECT_EQ(name.find("san"), std::string::npos) << name;
}

TEST_F(Package, MenuEntriesPassTheValidatorAndStartAndShowWhatThePackageHolds)
{
    for (const std::string& program : Programs()) {
        SCOPED_TRACE(program);
        const fs::path entry = m_root.path() / "usr/share/applications" / (AppId(program) + ".desktop");
        const CommandRun check = RunShellCommand("desktop-file-validate " + ShellQuoted(entry.string()));
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_EQ(check.output, "");

        const std::string text = ReadWholeFile(entry);
        const std::string exec = EntryValue(text, "Exec");
        EXPECT_EQ(exec, kEntryStarts.contains(program) ? kEntryStarts.at(program) : program);
        EXPECT_TRUE(fs::is_regular_file(m_root.path() / "usr/bin" / exec.substr(0, exec.find(' ')))) << exec;
        const std::string icon = EntryValue(text, "Icon");
        EXPECT_TRUE(fs::is_regular_file(m_root.path() / "usr/share/icons/hicolor/scalable/apps" / (icon + ".svg")))
            << icon;
        EXPECT_NE(EntryValue(text, "Name[ru]"), "");
        EXPECT_NE(EntryValue(text, "Comment[ru]"), "");
    }
}

TEST_F(Package, MetainfoPassesTheAppStreamValidatorWithItsEntries)
{
    if (RunShellCommand("command -v appstreamcli").status != 0)
        GTEST_SKIP() << "appstreamcli is not installed";
    const CommandRun run =
        RunShellCommand("appstreamcli validate-tree --no-net " + ShellQuoted(m_root.path().string()));
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(Package, LauncherFindsTheStandInAndFlintaraWhereThePackagePutsThem)
{
    const fs::path bin = m_root.path() / "usr/bin";
    launcher_run::WriteFakeFlintara(bin / "Flintara");
    TempDir home;

    const CommandRun run = launcher_run::RunLauncher(
        bin / "FlintaraLauncher",
        {home.path(), (home.path() / "no-tools").string(), m_root.path() / "record", false, {}, {}});

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(launcher_run::FakeFlintaraFolder(m_root.path() / "record"),
              fs::canonical(home.path() / "Ignition").string());
    EXPECT_EQ(ReadWholeFile(home.path() / "Ignition/MPASM.EXE"), ReadWholeFile(m_root.path() / StandInPath()));
}

}  // namespace
