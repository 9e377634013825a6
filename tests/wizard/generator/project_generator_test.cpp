// The Finish action's order of steps, its pauses and its messages, with the
// file system of a temporary folder but a shell that only records sleeps,
// program starts and folder windows, so that no test waits for real.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "platform/shell.h"
#include "project/curves/angle_tables.h"
#include "project/curves/table_builder.h"
#include "tests/support/failure_of.h"
#include "tests/support/file_bytes.h"
#include "tests/support/intel_hex_text.h"
#include "tests/support/temp_dir.h"
#include "wizard/generator/project_generator.h"

using namespace project;

namespace {

namespace fs = std::filesystem;
using test_support::ReadWholeFile;

using test_support::WizardImageWords;

std::string WholeImage()
{
    return test_support::IntelHexText(WizardImageWords());
}

class RecordingShell : public platform::Shell {
public:
    // What a started assembler does: whether it starts at all, how many
    // looks it stays running for (-1: for ever), whether it leaves the image
    // and what it prints.
    struct Assembler {
        bool starts = true;
        int runsForLooks = 2;
        bool leavesImage = true;
        std::string output;
        std::string image = WholeImage();
    };

    explicit RecordingShell(std::string currentDir) : m_currentDir(std::move(currentDir)) {}

    std::string CurrentDirectory() override { return m_currentDir; }
    bool PathExists(const std::string& path) override { return !invisible.contains(path) && m_system.PathExists(path); }
    platform::NewFolder CreateFolder(const std::string& path) override
    {
        events.push_back("create " + Relative(path));
        if (takenMeanwhile.contains(Relative(path)))
            fs::create_directory(path);
        return refuseFolders ? platform::NewFolder{} : m_system.CreateFolder(path);
    }
    bool DeleteFile(const platform::Folder& folder, const std::string& name) override
    {
        events.push_back("delete " + Relative(folder.Path()) + "/" + name);
        return m_system.DeleteFile(folder, name);
    }
    void Sleep(int milliseconds) override
    {
        events.push_back("sleep " + std::to_string(milliseconds));
        if (onSleep)
            onSleep(milliseconds);
    }
    std::optional<platform::ProgramId> StartProgram(const std::string& program, const std::string& parameters,
                                                    const platform::Folder& outputFolder,
                                                    const std::string& outputName) override
    {
        events.push_back("start " + program + " " + parameters + " > " + Relative(outputFolder.Path()) + "/" +
                         outputName);
        if (!assembler.starts)
            return std::nullopt;
        m_looks = 0;
        Put(outputFolder, outputName, assembler.output);
        if (assembler.leavesImage)
            Put(outputFolder, "IGNITION.HEX", assembler.image);
        return 1;
    }
    bool ProgramEnded(platform::ProgramId) override
    {
        return assembler.runsForLooks >= 0 && m_looks++ >= assembler.runsForLooks;
    }
    void OpenFolder(const std::string& path) override { events.push_back("open " + Relative(path)); }

    std::vector<std::string> events;
    Assembler assembler;
    std::set<std::string> invisible;       // paths that never seem to exist
    std::set<std::string> takenMeanwhile;  // folders another run creates just before this one
    bool refuseFolders = false;
    std::function<void(int)> onSleep;

private:
    static void Put(const platform::Folder& folder, const std::string& name, const std::string& bytes)
    {
        platform::OutputFile file;
        file.Create(folder, name);
        file.Write(bytes);
        file.Close();
    }
    std::string Relative(const std::string& path) const
    {
        return path.starts_with(m_currentDir + "/") ? path.substr(m_currentDir.size() + 1) : path;
    }
    platform::LocalShell m_system;
    std::string m_currentDir;
    int m_looks = 0;
};

// Every file below a folder with its bytes, links as where they point.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        contents[name] = entry.is_symlink()        ? "-> " + fs::read_symlink(entry.path()).string()
                         : entry.is_regular_file() ? ReadWholeFile(entry.path())
                                                   : "folder";
    }
    return contents;
}

class GenerateProjectSteps : public ::testing::Test {
protected:
    GenerateProjectSteps()
    {
        for (int i = 0; i < 3; ++i)
            m_curves[i].m_strTable = BuildTableText(g_PresetAngleIndex[i]);
        settings = {0, 0, ENGINE_STOP, WARMING_SPARK};
    }

    std::optional<std::string> Run(platform::Shell& on)
    {
        return FailureOf(GenerateProject(on, settings, Curves(), std::tm{}));
    }
    std::optional<std::string> Run() { return Run(shell); }
    WizardCurves Curves() const { return {&m_curves[0], &m_curves[1], &m_curves[2]}; }
    void PutAssembler() { std::ofstream(dir / "MPASM.EXE") << "assembler"; }

    TempDir dir;
    RecordingShell shell{dir.path().string()};
    WizardSettings settings;

private:
    CurveState m_curves[3];
};

TEST_F(GenerateProjectSteps, WithTheAssemblerItWaitsForItsEndRemovesTheDebuggerFileAndOpensTheFolder)
{
    PutAssembler();
    EXPECT_EQ(Run(), std::nullopt);
    const std::vector<std::string> expected = {
        "create IGN_0001",
        "sleep 500",
        "sleep 1000",
        "start MPASM.EXE /e- /l- /q+ .\\IGN_0001\\ignition > IGN_0001/IGNITION.LOG",
        "sleep 100",
        "sleep 100",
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

TEST_F(GenerateProjectSteps, AnAssemblerThatLeavesNoImageIsReportedWithTheEndOfWhatItPrinted)
{
    std::string printed;
    for (int line = 1; line <= 14; ++line)
        printed += "IGNITION.ASM:" + std::to_string(line) + ": error\r\n";
    printed += "\tlast\x1b[0m\r\n\r\n";
    const std::string heading = "\n\nПоследние строки вывода компилятора (IGN_0001/IGNITION.LOG):\n";
    const std::string shown =
        "IGNITION.ASM:6: error\nIGNITION.ASM:7: error\nIGNITION.ASM:8: error\n"
        "IGNITION.ASM:9: error\nIGNITION.ASM:10: error\nIGNITION.ASM:11: error\n"
        "IGNITION.ASM:12: error\nIGNITION.ASM:13: error\nIGNITION.ASM:14: error\n\tlast [0m";
    struct Case {
        const char* what;
        RecordingShell::Assembler assembler;
        std::string message;
        int looksWaited;
    };
    const Case cases[] = {
        {"not started", {false, 0, false, ""}, kAssemblerNotStartedMessage, 0},
        {"ended without the image, silent", {true, 3, false, ""}, kAssemblerFailedMessage, 3},
        {"ended without the image", {true, 3, false, printed}, kAssemblerFailedMessage + heading + shown, 3},
        {"still running",
         {true, -1, true, "working\n"},
         "Не удалось создать файл прошивки микроконтроллера IGNITION.HEX,\n"
         "т.к. программа компилятор MPASM.EXE всё ещё работает спустя 60 с." +
             heading + "working",
         kAssemblerLimitMs / kAssemblerPollMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "IGN_0001");
        PutAssembler();
        shell.events.clear();
        shell.assembler = c.assembler;

        EXPECT_EQ(Run(), c.message);

        std::vector<std::string> expected = {
            "create IGN_0001", "sleep 500", "sleep 1000",
            "start MPASM.EXE /e- /l- /q+ .\\IGN_0001\\ignition > IGN_0001/IGNITION.LOG"};
        expected.insert(expected.end(), c.looksWaited, "sleep 100");
        expected.insert(expected.end(), {"delete IGN_0001/IGNITION.COD", "sleep 500", "open IGN_0001"});
        EXPECT_EQ(shell.events, expected);
        EXPECT_TRUE(fs::is_regular_file(dir / "IGN_0001/IGNITION.ASM"));
    }
}

TEST_F(GenerateProjectSteps, AnImageThatIsNotWholeIsReportedAndRemovedAndTheFolderStillOpens)
{
    const std::string whole = WholeImage();
    const auto withWord = [](std::uint32_t address, std::int32_t mcu) {
        picsim::ProgramWords words = WizardImageWords(mcu);
        words[address] = 0x3FFF;
        return test_support::IntelHexText(words);
    };
    const auto without = [](std::uint32_t address) {
        picsim::ProgramWords words = WizardImageWords();
        words.erase(address);
        return test_support::IntelHexText(words);
    };
    struct Case {
        const char* what;
        std::string image;
        std::int32_t mcu;
        const char* says;  // what the message says is wrong
    };
    const Case cases[] = {
        {"empty", "", 0, "файл пуст"},
        {"cut inside a record", whole.substr(0, whole.size() / 2), 0, "запись оборвана"},
        {"cut after a record", whole.substr(0, whole.rfind(":00000001FF")), 0, "нет записи конца файла"},
        {"a record's checksum wrong", ":02000000FF3FC1\r\n" + whole, 0, "контрольная сумма"},
        {"the default table's last entry missing", without(kTableDefaultAddress + kSparkTableSize), 0,
         "таблицы УОЗ по умолчанию"},
        {"the configuration word missing", without(picsim::kConfigWordAddress), 0, "слова конфигурации"},
        {"beyond the PIC16F84's memory", withWord(1024, 0), 0, "вне памяти"},
        {"beyond the PIC16F628's memory", withWord(2048, 1), 1, "вне памяти"},
        {"the watchdog switched off", withWord(picsim::kConfigWordAddress, 0), 0, "0x3FFF вместо 0x3FF5"},
        {"the other controller's image", test_support::IntelHexText(WizardImageWords(1)), 0,
         "образ собран для другого контроллера"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "IGN_0001");
        PutAssembler();
        shell.events.clear();
        shell.assembler.image = c.image;
        shell.assembler.output = "assembled\n";
        settings.McuType = c.mcu;

        const std::optional<std::string> message = Run();

        ASSERT_TRUE(message);
        const std::string start =
            "Не удалось создать файл прошивки микроконтроллера IGNITION.HEX,\n"
            "т.к. файл IGNITION.HEX неполон: ";
        EXPECT_TRUE(message->starts_with(start)) << *message;
        EXPECT_NE(message->find(c.says, start.size()), std::string::npos) << *message;
        EXPECT_TRUE(message->ends_with("(IGN_0001/IGNITION.LOG):\nassembled")) << *message;
        EXPECT_FALSE(fs::exists(dir / "IGN_0001/IGNITION.HEX"));
        EXPECT_TRUE(fs::is_regular_file(dir / "IGN_0001/IGNITION.ASM"));
        EXPECT_EQ(shell.events.back(), "open IGN_0001");
    }
    // The same image for the larger chip, where 1024 lies inside, is whole.
    shell.assembler.image = withWord(1024, 1);
    settings.McuType = 1;
    fs::remove_all(dir / "IGN_0001");
    EXPECT_EQ(Run(), std::nullopt);
}

TEST_F(GenerateProjectSteps, AFolderThatAnotherRunCreatesFirstIsLeftToIt)
{
    shell.takenMeanwhile = {"IGN_0001", "IGN_0002"};
    EXPECT_EQ(Run(), std::string(kNoAssemblerMessage));
    const std::vector<std::string> expected = {"create IGN_0001", "create IGN_0002", "create IGN_0003",
                                               "sleep 500",       "sleep 1000",      "open IGN_0003"};
    EXPECT_EQ(shell.events, expected);
    EXPECT_TRUE(fs::is_empty(dir / "IGN_0001"));
    EXPECT_TRUE(fs::is_empty(dir / "IGN_0002"));
    EXPECT_TRUE(fs::is_regular_file(dir / "IGN_0003/IGNITION.ASM"));
}

TEST_F(GenerateProjectSteps, AFolderSwappedForALinkWritesNothingThroughItAndStartsNothing)
{
    struct Case {
        const char* what;
        int pause;      // the pause during which the swap happens
        bool keepOurs;  // renamed away (it stays this run's own) rather than removed
    };
    const Case cases[] = {
        {"removed after creation", 500, false},
        {"renamed after creation", 500, true},
        {"renamed while the source is awaited", 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir work, other;
        ScopedCurrentDir inside(work.path());
        std::ofstream(work / "MPASM.EXE") << "assembler";
        std::ofstream(other / "IGNITION.ASM") << "someone's source";
        std::ofstream(other / "IGNITION.COD") << "someone's debugger file";
        const auto before = Contents(other.path());
        RecordingShell swapping(work.path().string());
        swapping.onSleep = [&](int pause) {
            if (pause != c.pause || fs::is_symlink(work / "IGN_0001"))
                return;
            if (c.keepOurs)
                fs::rename(work / "IGN_0001", work / "ours");
            else
                fs::remove(work / "IGN_0001");
            fs::create_directory_symlink(other.path(), work / "IGN_0001");
        };

        EXPECT_EQ(Run(swapping), std::string(kFolderFailedMessage));

        EXPECT_EQ(Contents(other.path()), before);
        for (const std::string& event : swapping.events)
            EXPECT_FALSE(event.starts_with("start") || event.starts_with("open") || event.starts_with("delete"))
                << event;
        // What was written went into this run's own folder.
        EXPECT_EQ(fs::exists(work / "ours/IGNITION.ASM"), c.pause == 1000);
    }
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
    EXPECT_EQ(FailureOf(GenerateProject(lost, settings, {}, std::tm{})), std::string(kFolderFailedMessage));
    EXPECT_TRUE(lost.events.empty());
}

}  // namespace
