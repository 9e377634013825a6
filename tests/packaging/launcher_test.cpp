// The launcher behind Flintara's menu entry: which work folder it takes, when
// it puts the stand-in there, and what a failed start leaves behind (nothing).
// It runs as installed, from a bin folder with a fake Flintara beside it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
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

    CommandRun Launch(bool asOrdinaryUser = false, const std::string& program = {})
    {
        return launcher_run::RunLauncher(m_bin / "FlintaraLauncher",
                                         {home, m_tools.string(), m_dir / "record", asOrdinaryUser, program});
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

TEST(Launcher, MissingFlintaraIsReportedNamingIt)
{
    Launcher t;
    fs::remove(t.m_bin / "Flintara");
    const CommandRun run = t.Launch();
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find((t.m_bin / "Flintara").string()), std::string::npos) << run.output;
}

}  // namespace
