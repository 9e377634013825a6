#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "platform/folder.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/shell.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watchdog.h"

namespace {

void WriteExecutable(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

namespace fs = std::filesystem;
using test_support::ReadWholeFile;

// Waits for a started program to end, for at most ten seconds.
bool WaitForEnd(platform::Shell& shell, platform::ProgramId program)
{
    for (int i = 0; i < 200; ++i) {
        if (shell.ProgramEnded(program))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

TEST(OutputFile, WritesBytesUntranslatedAndTruncatesAnOldFile)
{
    TempDir dir;
    const std::string path = dir / "out.asm";
    std::ofstream(path) << "an older and much longer content that must vanish";
    platform::OutputFile file;
    ASSERT_TRUE(file.Open(path));
    const std::string bytes("line\r\n\xC0\xFF\0end\n", 12);
    EXPECT_TRUE(file.Write(bytes.substr(0, 6)));
    EXPECT_TRUE(file.Write(bytes.substr(6)));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadWholeFile(path), bytes);
}

TEST(OutputFile, ReportsEveryKindOfFailure)
{
    TempDir dir;
    platform::OutputFile missingFolder;
    EXPECT_FALSE(missingFolder.Open(dir / "no/such/folder.asm"));
    EXPECT_FALSE(missingFolder.Write("x"));
    EXPECT_FALSE(missingFolder.Close());

    // /dev/full accepts the open and fails every write, as a full disk does.
    platform::OutputFile full;
    ASSERT_TRUE(full.Open("/dev/full"));
    EXPECT_FALSE(full.Write("data"));
    EXPECT_TRUE(full.Failed());
    EXPECT_FALSE(full.Close());
}

TEST(OutputFile, CreatesOnlyANewFileInsideAHeldFolder)
{
    TempDir dir, elsewhere;
    fs::create_directory(dir / "project");
    const platform::Folder folder = platform::Folder::Hold(dir / "project");
    ASSERT_TRUE(folder.IsHeld());
    std::ofstream(dir / "project/old.asm") << "kept";
    std::ofstream(elsewhere / "target.asm") << "kept";
    fs::create_symlink(elsewhere / "target.asm", dir / "project/link.asm");
    fs::create_symlink(elsewhere / "new.asm", dir / "project/dangling.asm");

    for (const char* name : {"old.asm", "link.asm", "dangling.asm"}) {
        SCOPED_TRACE(name);
        platform::OutputFile file;
        EXPECT_FALSE(file.Create(folder, name));
        EXPECT_FALSE(file.Write("lost"));
    }
    EXPECT_EQ(ReadWholeFile(dir / "project/old.asm"), "kept");
    EXPECT_EQ(ReadWholeFile(elsewhere / "target.asm"), "kept");
    EXPECT_FALSE(fs::exists(elsewhere / "new.asm"));

    platform::OutputFile file;
    ASSERT_TRUE(file.Create(folder, "IGNITION.ASM"));
    EXPECT_TRUE(file.Write("source"));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadWholeFile(dir / "project/IGNITION.ASM"), "source");
}

// A file the user named is written beside its name and renamed over it: an
// old file is replaced, while a link, a named pipe, a device or a folder at the
// name is refused and left as it is, without following the link or waiting on
// the pipe; LinkTarget says where a link leads.
TEST(ReplaceFile, ReplacesOnlyARegularFileAndNeverWritesThroughWhatStandsAtItsName)
{
    const TempDir dirHeld, elsewhereHeld;
    const fs::path dir = dirHeld.path(), elsewhere = elsewhereHeld.path();
    std::ofstream(dir / "old.pdf") << "old";
    std::ofstream(elsewhere / "victim.txt") << "kept";
    fs::create_symlink(elsewhere / "victim.txt", dir / "link.pdf");
    fs::create_directory(dir / "folder.pdf");
    ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
    fs::create_directory(dir / "sub");
    fs::create_symlink(dir / "sub", dir / "linked");

    ASSERT_TRUE(platform::ReplaceFile((dir / "old.pdf").string(), "new"));
    EXPECT_EQ(ReadWholeFile(dir / "old.pdf"), "new");
    ASSERT_TRUE(platform::ReplaceFile((dir / "fresh.pdf").string(), "fresh"));
    EXPECT_EQ(ReadWholeFile(dir / "fresh.pdf"), "fresh");
    for (const fs::path& refused : {dir / "link.pdf", dir / "folder.pdf", dir / "pipe.pdf", fs::path("/dev/null"),
                                    dir / "linked" / "in.pdf", dir / "absent" / "in.pdf"}) {
        SCOPED_TRACE(refused.string());
        const platform::Expected<void> written = platform::ReplaceFile(refused.string(), "lost");
        ASSERT_FALSE(written);
        EXPECT_FALSE(written.error().empty());
    }
    EXPECT_EQ(ReadWholeFile(elsewhere / "victim.txt"), "kept");
    EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
    EXPECT_FALSE(fs::exists(dir / "sub" / "in.pdf"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 7);  // no part file left

    EXPECT_EQ(platform::LinkTarget((dir / "link.pdf").string()), fs::canonical(elsewhere / "victim.txt").string());
    EXPECT_FALSE(platform::LinkTarget((dir / "old.pdf").string()));
    EXPECT_FALSE(platform::LinkTarget((dir / "nothing.pdf").string()));
}

TEST(Folder, HoldsOnlyAFolderAndKeepsWorkingInItWhenItsNameIsTakenOver)
{
    TempDir dir, elsewhere;
    std::ofstream(dir / "file_not_folder") << "x";
    fs::create_directory_symlink(elsewhere.path(), dir / "link");
    for (const char* name : {"file_not_folder", "link", "missing"})
        EXPECT_FALSE(platform::Folder::Hold(dir / name).IsHeld()) << name;

    fs::create_directory(dir / "IGN_0001");
    const platform::Folder folder = platform::Folder::Hold(dir / "IGN_0001");
    ASSERT_TRUE(folder.IsHeld());
    EXPECT_TRUE(folder.IsStillAtItsPath());
    // Renamed away and a link to another folder put in its place.
    fs::rename(dir / "IGN_0001", dir / "moved");
    fs::create_directory_symlink(elsewhere.path(), dir / "IGN_0001");
    EXPECT_FALSE(folder.IsStillAtItsPath());

    const int fd = folder.CreateNewFile("IGNITION.LOG");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "12345\nlast line\n", 16), 16);
    ::close(fd);
    EXPECT_TRUE(folder.HasRegularFile("IGNITION.LOG"));
    EXPECT_EQ(folder.ReadTail("IGNITION.LOG", 10), "last line\n");
    EXPECT_EQ(folder.ReadTail("IGNITION.LOG", 100), "12345\nlast line\n");
    EXPECT_TRUE(fs::exists(dir / "moved/IGNITION.LOG"));
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));

    // Neither a pipe nor a link counts as a file or is read; the pipe does
    // not make the reader wait for a writer.
    ASSERT_EQ(::mkfifo((dir / "moved/pipe").c_str(), 0644), 0);
    fs::create_symlink(dir / "moved/IGNITION.LOG", dir / "moved/link");
    for (const char* name : {"pipe", "link", "missing"}) {
        EXPECT_FALSE(folder.HasRegularFile(name)) << name;
        EXPECT_EQ(folder.ReadTail(name, 100), "") << name;
    }
    EXPECT_TRUE(folder.RemoveFile("IGNITION.LOG"));
    EXPECT_FALSE(folder.RemoveFile("IGNITION.LOG"));
    EXPECT_FALSE(fs::exists(dir / "moved/IGNITION.LOG"));
}

TEST(LocalShell, FilesAndFolders)
{
    TempDir dir;
    platform::LocalShell shell;
    {
        ScopedCurrentDir inside(dir.path());
        EXPECT_EQ(fs::path(shell.CurrentDirectory()), fs::canonical(dir.path()));
    }
    const std::string path = dir / "IGN_0001";
    EXPECT_FALSE(shell.PathExists(path));
    platform::NewFolder created = shell.CreateFolder(path);
    EXPECT_FALSE(created.existed);
    ASSERT_TRUE(created.folder.IsHeld());
    EXPECT_TRUE(shell.PathExists(path));
    // A second creator learns that it is someone else's, and holds nothing.
    const platform::NewFolder again = shell.CreateFolder(path);
    EXPECT_TRUE(again.existed);
    EXPECT_FALSE(again.folder.IsHeld());
    // Another failure is no "existed".
    const platform::NewFolder nowhere = shell.CreateFolder(dir / "no/such/parent");
    EXPECT_FALSE(nowhere.existed);
    EXPECT_FALSE(nowhere.folder.IsHeld());

    std::ofstream(dir / "IGN_0001/IGNITION.COD") << "x";
    EXPECT_TRUE(shell.PathExists(dir / "IGN_0001/IGNITION.COD"));
    EXPECT_TRUE(shell.DeleteFile(created.folder, "IGNITION.COD"));
    EXPECT_FALSE(shell.PathExists(dir / "IGN_0001/IGNITION.COD"));
    EXPECT_FALSE(shell.DeleteFile(created.folder, "IGNITION.COD"));

    const auto start = std::chrono::steady_clock::now();
    shell.Sleep(120);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
}

TEST(LocalShell, StartsAProgramWithItsWordsAsArgumentsAndItsOutputInAFile)
{
    TempDir dir;
    ScopedCurrentDir inside(dir.path());
    fs::create_directory(dir / "out");
    const platform::Folder out = platform::Folder::Hold(dir / "out");
    platform::LocalShell shell;
    WriteExecutable(dir / "TOOL.EXE",
                    "#!/bin/sh\nprintf '%s|' \"$@\"\necho ' to stderr' >&2\nread line && echo read\n");
    // Blanks split the words; everything else, quotes and $ included, reaches
    // the program literally because no shell reads the line. Its input is
    // empty, so reading does not wait for a terminal.
    const auto program =
        shell.StartProgram("TOOL.EXE", "/e- /l-  .\\IGN_0001\\ignition $HOME;touch_x", out, "TOOL.LOG");
    ASSERT_TRUE(program);
    ASSERT_TRUE(WaitForEnd(shell, *program));
    EXPECT_TRUE(shell.ProgramEnded(*program));
    EXPECT_EQ(ReadWholeFile(dir / "out/TOOL.LOG"), "/e-|/l-|.\\IGN_0001\\ignition|$HOME;touch_x| to stderr\n");
    EXPECT_FALSE(fs::exists(dir / "touch_x"));

    // The output file must be new.
    EXPECT_FALSE(shell.StartProgram("TOOL.EXE", "", out, "TOOL.LOG"));
    EXPECT_FALSE(shell.StartProgram("MISSING.EXE", "", out, "MISSING.LOG"));
}

TEST(LocalShell, AWindowsProgramNeedsWine)
{
    TempDir dir;
    ScopedCurrentDir inside(dir.path());
    const platform::Folder out = platform::Folder::Hold(dir.path());
    platform::LocalShell shell;
    WriteExecutable(dir / "MPASM.EXE", "MZ\x90\x00 not a real program");
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    // With no wine on the path the start fails instead of running the file.
    ::setenv("PATH", dir.path().c_str(), 1);
    EXPECT_FALSE(shell.StartProgram("MPASM.EXE", "/q+", out, "first.log"));
    // Opening a folder without a file manager is quietly nothing.
    shell.OpenFolder(dir.path().string());
    // A stand-in wine shows the program and its words go through it.
    WriteExecutable(dir / "wine", "#!/bin/sh\nprintf '%s|' \"$@\"\n");
    const auto program = shell.StartProgram("MPASM.EXE", "/q+ a", out, "second.log");
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_TRUE(program);
    ASSERT_TRUE(WaitForEnd(shell, *program));
    EXPECT_EQ(ReadWholeFile(dir / "second.log"), "./MPASM.EXE|/q+|a|");
}

// The watchdog that the tests of what must not block rely on: code that
// blocks (opening a pipe that nobody writes to) is cut off at its limit and
// reported as not ended, while code that ends gives back its text.
TEST(Watchdog, CutsOffCodeThatBlocksAndGivesBackWhatEndedCodeSays)
{
    const TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    EXPECT_FALSE(test_support::RunWithin(std::chrono::milliseconds(300), [&dir] {
        std::ifstream(dir / "pipe").get();
        return std::string("ended");
    }));
    EXPECT_EQ(test_support::RunWithin(std::chrono::seconds(10), [] { return std::string("ended"); }), "ended");
}

namespace {

// What reading a file gave: its bytes, or the refusal.
std::string ReadOutcome(const fs::path& file, std::size_t limit)
{
    const platform::Expected<std::string> bytes = platform::ReadSmallFile(file, limit, "слишком велик");
    return bytes ? "прочитано: " + *bytes : bytes.error();
}

}  // namespace

// A file is opened once, without waiting, and judged by what was opened:
// whatever is not a regular file, cannot be reached or is too large is
// refused saying which, and none of it blocks (a pipe that nobody writes
// to, a link to one); each read runs under a watchdog, so that a read that
// waited would fail here rather than hang the run.
TEST(ReadSmallFile, ReadsOnlyARegularFileAndSaysWhyNotWithoutEverWaiting)
{
    const TempDir held;
    const fs::path dir = held.path();
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    std::ofstream(dir / "curve.csv", std::ios::binary) << "1000;3,3";
    std::ofstream(dir / "limit.csv", std::ios::binary) << std::string(100, 'x');
    std::ofstream(dir / "over.csv", std::ios::binary) << std::string(101, 'x');
    std::ofstream(dir / "secret.csv", std::ios::binary) << "1000;3,3";
    fs::permissions(dir / "secret.csv", fs::perms::none);
    fs::create_directory(dir / "closed");
    std::ofstream(dir / "closed" / "curve.csv", std::ios::binary) << "1000;3,3";
    fs::permissions(dir / "closed", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0644), 0);
    fs::create_symlink(dir / "pipe.csv", dir / "to pipe.csv");
    fs::create_symlink(dir / "loop b", dir / "loop a");
    fs::create_symlink(dir / "loop a", dir / "loop b");
    fs::create_directory(dir / "folder.csv");

    const struct {
        fs::path file;
        std::string outcome;  // the start of what reading it gives
    } cases[] = {
        {dir / "curve.csv", "прочитано: 1000;3,3"},
        {dir / "limit.csv", "прочитано: xxx"},
        {dir / "over.csv", "слишком велик"},
        {dir / "missing.csv", "такого файла нет"},
        {dir / "no folder" / "curve.csv", "такого файла нет"},
        {dir / "curve.csv" / "inside.csv", "такого файла нет"},
        {dir / "secret.csv", "нет доступа: файл не разрешено читать"},
        {dir / "closed" / "curve.csv",
         "нет доступа: в папку «" + (dir / "closed").string() + "» на пути к файлу не разрешено входить"},
        {dir / "folder.csv", "это не обычный файл, а папка"},
        {dir / "pipe.csv", "это не обычный файл, а именованный канал"},
        {dir / "to pipe.csv", "это не обычный файл, а именованный канал"},
        {"/dev/null", "это не обычный файл, а устройство"},
        {dir / "loop a", "ссылки на пути к файлу ведут по кругу"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        // As the superuser no permission would stop the read.
        const std::optional<std::string> outcome = test_support::RunWithin(std::chrono::seconds(10), [&c] {
            return test_support::DropSuperuser() ? ReadOutcome(c.file, 100) : "cannot leave the superuser";
        });
        ASSERT_TRUE(outcome) << "the read did not end within 10 s";
        EXPECT_EQ(outcome->rfind(c.outcome, 0), 0u) << *outcome;
    }
    EXPECT_EQ(ReadOutcome(dir / "limit.csv", 100), "прочитано: " + std::string(100, 'x'));
    fs::permissions(dir / "closed", fs::perms::owner_all);
}
