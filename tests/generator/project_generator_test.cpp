// The Finish action's order of steps and its pauses, with the file system of
// a temporary folder but a shell that only records sleeps, program starts and
// folder windows, so that no test waits for real.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "tests/support/temp_dir.h"
#include "wizard/curves/angle_tables.h"
#include "wizard/curves/table_builder.h"
#include "wizard/generator/project_generator.h"

namespace {

namespace fs = std::filesystem;

class RecordingShell : public platform::Shell {
public:
    explicit RecordingShell(std::string currentDir) : m_currentDir(std::move(currentDir)) {}

    std::string CurrentDirectory() override { return m_currentDir; }
    bool PathExists(const std::string& path) override
    {
        return !invisible.contains(path) && platform::SystemShell().PathExists(path);
    }
    bool CreateFolder(const std::string& path) override
    {
        events.push_back("create " + Relative(path));
        return refuseFolders ? false : platform::SystemShell().CreateFolder(path);
    }
    bool DeleteFile(const std::string& path) override
    {
        events.push_back("delete " + Relative(path));
        return platform::SystemShell().DeleteFile(path);
    }
    void Sleep(int milliseconds) override { events.push_back("sleep " + std::to_string(milliseconds)); }
    bool StartProgram(const std::string& program, const std::string& parameters) override
    {
        events.push_back("start " + program + " " + parameters);
        return true;
    }
    void OpenFolder(const std::string& path) override { events.push_back("open " + Relative(path)); }

    std::vector<std::string> events;
    std::set<std::string> invisible;  // paths that never seem to exist
    bool refuseFolders = false;

private:
    std::string Relative(const std::string& path) const
    {
        return path.starts_with(m_currentDir + "/") ? path.substr(m_currentDir.size() + 1) : path;
    }
    std::string m_currentDir;
};

class GenerateProjectSteps : public ::testing::Test {
protected:
    GenerateProjectSteps()
    {
        for (int i = 0; i < 3; ++i)
            m_curves[i].m_strTable = BuildTableText(g_PresetAngleIndex[i]);
        settings = {0, 0, ENGINE_STOP, WARMING_SPARK};
    }

    std::optional<std::string> Run()
    {
        return GenerateProject(shell, settings, {&m_curves[0], &m_curves[1], &m_curves[2]}, std::tm{});
    }
    void PutAssembler() { std::ofstream(dir / "MPASM.EXE") << "assembler"; }

    TempDir dir;
    RecordingShell shell{dir.path().string()};
    WizardSettings settings;

private:
    CurveState m_curves[3];
};

TEST_F(GenerateProjectSteps, WithTheAssemblerItStartsItWaitsRemovesTheDebuggerFileAndOpensTheFolder)
{
    PutAssembler();
    EXPECT_EQ(Run(), std::nullopt);
    const std::vector<std::string> expected = {
        "create IGN_0001",
        "sleep 500",
        "sleep 1000",
        "start MPASM.EXE /e- /l- /q+ .\\IGN_0001\\ignition",
        "sleep 2000",
        "delete IGN_0001/IGNITION.COD",
        "sleep 500",
        "open IGN_0001",
    };
    EXPECT_EQ(shell.events, expected);
    EXPECT_TRUE(fs::is_regular_file(dir / "IGN_0001/IGNITION.ASM"));
}

TEST_F(GenerateProjectSteps, WithoutTheAssemblerTheFolderStillOpensAndTheMissingAssemblerIsReported)
{
    // An assembler elsewhere than in the current directory does not count.
    fs::create_directory(dir / "tools");
    std::ofstream(dir / "tools/MPASM.EXE") << "assembler";
    EXPECT_EQ(Run(), std::string(kNoAssemblerMessage));
    const std::vector<std::string> expected = {"create IGN_0001", "sleep 500", "sleep 1000", "open IGN_0001"};
    EXPECT_EQ(shell.events, expected);
}

TEST_F(GenerateProjectSteps, TheFolderIsJudgedByItsExistenceAfterThePauseNotByTheCreateCall)
{
    PutAssembler();
    shell.refuseFolders = true;  // the create call fails and no folder appears
    EXPECT_EQ(Run(), std::string(kFolderFailedMessage));
    const std::vector<std::string> expected = {"create IGN_0001", "sleep 500"};
    EXPECT_EQ(shell.events, expected);
}

TEST_F(GenerateProjectSteps, TheWaitForTheSourceIsBoundedToTenSeconds)
{
    PutAssembler();
    shell.invisible.insert(dir / "IGN_0001/IGNITION.ASM");
    EXPECT_EQ(Run(), std::string(kSourceFailedMessage));
    std::vector<std::string> expected = {"create IGN_0001", "sleep 500"};
    expected.insert(expected.end(), 10, "sleep 1000");
    EXPECT_EQ(shell.events, expected);
}

TEST_F(GenerateProjectSteps, AnUnknownCurrentDirectoryCreatesNothingAnywhere)
{
    RecordingShell lost("");
    EXPECT_EQ(GenerateProject(lost, settings, {}, std::tm{}), std::string(kFolderFailedMessage));
    EXPECT_TRUE(lost.events.empty());
}

} // namespace
