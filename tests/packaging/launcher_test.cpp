// The launcher behind Flintara's menu entry: which work folder it takes, when
// it puts the stand-in there, and what a failed start leaves behind (nothing).
// It runs as installed, from a bin folder with a fake Flintara beside it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/packaging/launcher_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using launcher_run::FakeFlintaraFolder;
using launcher_run::Snapshot;
using test_support::CommandRun;
using test_support::ReadWholeFile;

const char* const kStandInText = "#!/bin/sh\n# the gpasm stand-in\n";
const char* const kWindowsAssembler = "MZ the user's own assembler";

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The launcher copied into a bin folder of its own, as installed, with a fake
// Flintara beside it, the stand-in where it looks for it, and a home folder.
struct Launcher {
    Launcher()
    {
        // Readable for the ordinary user that some cases run as.
        fs::permissions(m_dir.path(),
                        fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
        fs::create_directories(m_bin);
        fs::copy_file(LAUNCHER, m_bin / "FlintaraLauncher");
        launcher_run::WriteFakeFlintara(m_bin / "Flintara");
        WriteFile(m_standIn, kStandInText);
        fs::create_directories(m_tools);
        fs::create_directories(home);
    }

    // The desktop's user-dirs tool, answering `documents` for DOCUMENTS.
    void AnswerDocuments(const fs::path& documents)
    {
        WriteFile(m_tools / "answer", documents.string());
        // Shell built-ins only: PATH holds nothing but this folder.
        WriteFile(
            m_tools / "xdg-user-dir",
            "#!/bin/sh\n[ \"$1\" = DOCUMENTS ] && read -r answer < \"${0%/*}/answer\"; printf '%s\\n' \"$answer\"\n");
        fs::permissions(m_tools / "xdg-user-dir", fs::perms::owner_all);
    }

    CommandRun Launch(bool asOrdinaryUser = false, const std::string& program = {}, const std::string& display = {})
    {
        return launcher_run::RunLauncher(m_bin / "FlintaraLauncher",
                                         {home, m_tools.string(), m_dir / "record", asOrdinaryUser, program, display});
    }

    std::string FlintaraFolder() { return FakeFlintaraFolder(m_dir / "record"); }

    TempDir m_dir;
    fs::path m_bin = m_dir.path() / "usr/bin";
    fs::path m_standIn = (m_bin / STAND_IN_FROM_BIN).lexically_normal();
    fs::path m_tools = m_dir.path() / "tools";
    fs::path home = m_dir.path() / "home";
};

TEST(Launcher, StartsFlintaraInTheWorkFolderWithTheStandInUnlessAnAssemblerIsThere)
{
    struct Case {
        const char* name;
        std::function<void(Launcher&)> arrange;
        const char* workFolder;      // below the home folder
        const char* assemblerAfter;  // what MPASM.EXE holds afterwards
    };
    const fs::path oddDocuments = "Мои документы $(touch made) 'q\"";
    const Case cases[] = {
        {"no user-dirs tool", [](Launcher&) {}, "Ignition", kStandInText},
        {"documents folder is the home folder", [](Launcher& t) { t.AnswerDocuments(t.home); }, "Ignition",
         kStandInText},
        {"documents folder with a name a shell would act on",
         [&](Launcher& t) {
             fs::create_directory(t.home / oddDocuments);
             t.AnswerDocuments(t.home / oddDocuments);
         },
         "Мои документы $(touch made) 'q\"/Ignition", kStandInText},
        {"documents folder named but missing", [](Launcher& t) { t.AnswerDocuments(t.home / "Документы"); }, "Ignition",
         kStandInText},
        {"work folder with a project in it",
         [](Launcher& t) { WriteFile(t.home / "Ignition/IGN_0001/IGNITION.ASM", "project"); }, "Ignition",
         kStandInText},
        {"work folder with the user's own assembler",
         [](Launcher& t) { WriteFile(t.home / "Ignition/MPASM.EXE", kWindowsAssembler); }, "Ignition",
         kWindowsAssembler},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launcher t;
        c.arrange(t);
        auto expected = Snapshot(t.home);

        const CommandRun run = t.Launch();

        EXPECT_EQ(run.status, 0) << run.output;
        const fs::path folder = t.home / c.workFolder;
        ASSERT_TRUE(fs::is_directory(folder)) << run.output;
        EXPECT_EQ(t.FlintaraFolder(), fs::canonical(folder).string());
        EXPECT_EQ(ReadWholeFile(folder / "MPASM.EXE"), c.assemblerAfter);
        if (std::string(c.assemblerAfter) == kStandInText) {
            EXPECT_NE(fs::status(folder / "MPASM.EXE").permissions() & fs::perms::owner_exec, fs::perms::none);
        }
        // Nothing else appeared or changed: no other folder, no file made by
        // a name taken for a command.
        for (fs::path made = fs::relative(folder, t.home); !made.empty(); made = made.parent_path())
            expected.emplace(made.string(), "<folder>");
        expected.emplace(fs::relative(folder / "MPASM.EXE", t.home).string(), c.assemblerAfter);
        EXPECT_EQ(Snapshot(t.home), expected);
    }
}

TEST(Launcher, FailureIsReportedNamingThePathAndLeavesNothingBehind)
{
    struct Case {
        const char* name;
        std::function<void(Launcher&)> arrange;
        std::function<fs::path(Launcher&)> named;  // the path the message must name
        bool asOrdinaryUser;
    };
    const Case cases[] = {
        {"home folder not writable",
         [](Launcher& t) { fs::permissions(t.home, fs::perms::owner_write, fs::perm_options::remove); },
         [](Launcher& t) { return t.home / "Ignition"; }, true},
        {"stand-in missing", [](Launcher& t) { fs::remove(t.m_standIn); }, [](Launcher& t) { return t.m_standIn; },
         false},
        {"a file where the work folder should be", [](Launcher& t) { WriteFile(t.home / "Ignition", "notes"); },
         [](Launcher& t) { return t.home / "Ignition"; }, false},
        {"stand-in missing, work folder already there",
         [](Launcher& t) {
             fs::create_directory(t.home / "Ignition");
             fs::remove(t.m_standIn);
         },
         [](Launcher& t) { return t.m_standIn; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launcher t;
        c.arrange(t);
        const auto before = Snapshot(t.home);

        const CommandRun run = t.Launch(c.asOrdinaryUser);

        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find(c.named(t).string()), std::string::npos) << run.output;
        EXPECT_EQ(t.FlintaraFolder(), "");
        EXPECT_EQ(Snapshot(t.home), before);
        fs::permissions(t.home, fs::perms::owner_all, fs::perm_options::add);
    }
}

TEST(Launcher, StartsTheBenchInTheSameWorkFolderAndNothingItDoesNotKnow)
{
    Launcher t;
    launcher_run::WriteFakeFlintara(t.m_bin / "IgnitionBench");
    const CommandRun run = t.Launch(false, "IgnitionBench");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(t.FlintaraFolder(), fs::canonical(t.home / "Ignition").string());

    for (const char* other : {"Quorrel", "../bin/Flintara", "/bin/sh"}) {
        SCOPED_TRACE(other);
        Launcher u;
        const auto before = Snapshot(u.home);
        const CommandRun refused = u.Launch(false, other);
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.output.find(other), std::string::npos) << refused.output;
        EXPECT_EQ(u.FlintaraFolder(), "");
        EXPECT_EQ(Snapshot(u.home), before);
    }
}

// A program that cannot be started is found out before anything is made: no
// work folder, no stand-in in one that was there.
TEST(Launcher, AProgramThatCannotStartIsReportedNamingItAndMakesNothing)
{
    struct Case {
        const char* name;
        std::function<void(Launcher&)> arrange;
        const char* program;  // the launcher's argument, and the program named
    };
    const Case cases[] = {
        {"Flintara missing", [](Launcher& t) { fs::remove(t.m_bin / "Flintara"); }, "Flintara"},
        {"Flintara not executable",
         [](Launcher& t) { fs::permissions(t.m_bin / "Flintara", fs::perms::owner_read | fs::perms::owner_write); },
         "Flintara"},
        {"Flintara a folder",
         [](Launcher& t) {
             fs::remove(t.m_bin / "Flintara");
             fs::create_directory(t.m_bin / "Flintara");
         },
         "Flintara"},
        {"the bench missing", [](Launcher&) {}, "IgnitionBench"},
    };
    for (const Case& c : cases) {
        for (const bool folderThere : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (folderThere ? ", work folder there" : ""));
            Launcher t;
            c.arrange(t);
            if (folderThere)
                fs::create_directory(t.home / "Ignition");
            const auto before = Snapshot(t.home);

            const CommandRun run = t.Launch(false, c.program == std::string("Flintara") ? "" : c.program);

            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_NE(run.output.find((t.m_bin / c.program).string()), std::string::npos) << run.output;
            EXPECT_EQ(t.FlintaraFolder(), "");
            EXPECT_EQ(Snapshot(t.home), before);
        }
    }
}

// A work folder or an MPASM.EXE that another user owns or may change could
// make Flintara run someone else's program as this user: refused, naming it,
// with nothing made.
TEST(Launcher, RefusesAWorkFolderOrAssemblerThatIsNotTheUsersOwnAlone)
{
    constexpr uid_t kOtherUser = 65534;
    const auto giveAway = [](const fs::path& path) { ASSERT_EQ(::lchown(path.c_str(), kOtherUser, kOtherUser), 0); };
    const char* const kOthersOwn = "принадлежит другому пользователю";
    const char* const kOthersMayChange = "могут изменять другие пользователи";
    struct Case {
        const char* name;
        std::function<void(Launcher&)> arrange;
        const char* named;  // below the home folder
        const char* says;
        bool givesAway;  // needs root, to give a file to another user
    };
    const Case cases[] = {
        {"work folder of another user",
         [&](Launcher& t) {
             fs::create_directory(t.home / "Ignition");
             giveAway(t.home / "Ignition");
         },
         "Ignition", kOthersOwn, true},
        {"work folder a link to another user's folder",
         [&](Launcher& t) {
             fs::create_directory(t.m_dir.path() / "theirs");
             giveAway(t.m_dir.path() / "theirs");
             fs::create_directory_symlink(t.m_dir.path() / "theirs", t.home / "Ignition");
         },
         "Ignition", kOthersOwn, true},
        {"work folder writable by all",
         [](Launcher& t) {
             fs::create_directory(t.home / "Ignition");
             fs::permissions(t.home / "Ignition", fs::perms::all);
         },
         "Ignition", kOthersMayChange, false},
        {"work folder writable by its group",
         [](Launcher& t) {
             fs::create_directory(t.home / "Ignition");
             fs::permissions(t.home / "Ignition", fs::perms::group_write, fs::perm_options::add);
         },
         "Ignition", kOthersMayChange, false},
        {"assembler of another user",
         [&](Launcher& t) {
             WriteFile(t.home / "Ignition/MPASM.EXE", kWindowsAssembler);
             giveAway(t.home / "Ignition/MPASM.EXE");
         },
         "Ignition/MPASM.EXE", kOthersOwn, true},
        {"assembler a link to another user's file",
         [&](Launcher& t) {
             WriteFile(t.m_dir.path() / "theirs.exe", kWindowsAssembler);
             giveAway(t.m_dir.path() / "theirs.exe");
             fs::create_directory(t.home / "Ignition");
             fs::create_symlink(t.m_dir.path() / "theirs.exe", t.home / "Ignition/MPASM.EXE");
         },
         "Ignition/MPASM.EXE", kOthersOwn, true},
        {"assembler writable by all",
         [](Launcher& t) {
             WriteFile(t.home / "Ignition/MPASM.EXE", kWindowsAssembler);
             fs::permissions(t.home / "Ignition/MPASM.EXE", fs::perms::all);
         },
         "Ignition/MPASM.EXE", kOthersMayChange, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.givesAway && ::getuid() != 0) {
            std::printf("%s: not run, only root can give a file to another user\n", c.name);
            continue;
        }
        Launcher t;
        c.arrange(t);
        const auto before = Snapshot(t.home);

        const CommandRun run = t.Launch();

        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find((t.home / c.named).string() + "\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(t.FlintaraFolder(), "");
        EXPECT_EQ(Snapshot(t.home), before);
    }
}

// Whether a process is still there: not gone, and not a zombie waiting to be
// collected.
bool Running(pid_t pid)
{
    const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t state = stat.rfind(") ");
    return state != std::string::npos && stat.size() > state + 2 && stat[state + 2] != 'Z';
}

// A user-dirs tool that never answers is given up on, and ended with what it
// started; the work folder is then the one in the home folder.
TEST(Launcher, GivesUpOnAUserDirsToolThatNeverAnswers)
{
    Launcher t;
    WriteFile(t.m_tools / "xdg-user-dir", "#!/bin/sh\n/bin/sleep 600 &\necho $$ $! > \"${0%/*}/started\"\nwait\n");
    fs::permissions(t.m_tools / "xdg-user-dir", fs::perms::owner_all);

    const CommandRun run = t.Launch();

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(t.FlintaraFolder(), fs::canonical(t.home / "Ignition").string());
    std::ifstream started(t.m_tools / "started");
    pid_t tool = 0, sleeper = 0;
    started >> tool >> sleeper;
    ASSERT_GT(sleeper, 0) << run.output;
    for (const pid_t pid : {tool, sleeper}) {
        for (int waited = 0; Running(pid) && waited < 5000; waited += 50)
            ::usleep(50 * 1000);
        EXPECT_FALSE(Running(pid)) << pid;
        if (Running(pid))
            ::kill(pid, SIGKILL);
    }
}

// An X display with no server on it.
std::string DisplayWithoutServer()
{
    const std::string sockets = ReadWholeFile("/proc/net/unix");
    for (int n = 4711;; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (!fs::exists(socket) && sockets.find(socket + "\n") == std::string::npos)
            return ":" + std::to_string(n);
    }
}

// The message box needs a display; one named but without a server leaves the
// failure on stderr and the launcher's own exit status, never an abort.
TEST(Launcher, AFailureUnderADisplayWithoutServerEndsWithItsStatus)
{
    struct Case {
        const char* name;
        const char* program;
        int status;
    };
    const Case cases[] = {{"Flintara missing", "", 1}, {"a program it does not start", "Quorrel", 2}};
    const std::string display = DisplayWithoutServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launcher t;
        fs::remove(t.m_bin / "Flintara");
        const auto before = Snapshot(t.home);

        const CommandRun run = t.Launch(false, c.program, display);

        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(*c.program ? c.program : (t.m_bin / "Flintara").c_str()), std::string::npos)
            << run.output;
        EXPECT_EQ(Snapshot(t.home), before);
    }
}

}  // namespace
