#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/output_file.h"
#include "platform/shell.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

void WriteExecutable(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Waits for a file that a started program writes, for at most five seconds.
bool WaitForFile(const std::string& path)
{
    for (int i = 0; i < 100; ++i) {
        if (std::filesystem::exists(path) && !test_support::ReadWholeFile(path).empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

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
    EXPECT_EQ(test_support::ReadWholeFile(path), bytes);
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

TEST(SystemShell, FilesAndFolders)
{
    TempDir dir;
    platform::Shell& shell = platform::SystemShell();
    {
        ScopedCurrentDir inside(dir.path());
        EXPECT_EQ(std::filesystem::path(shell.CurrentDirectory()), std::filesystem::canonical(dir.path()));
    }
    const std::string folder = dir / "IGN_0001";
    EXPECT_FALSE(shell.PathExists(folder));
    EXPECT_TRUE(shell.CreateFolder(folder));
    EXPECT_TRUE(shell.PathExists(folder));
    EXPECT_FALSE(shell.CreateFolder(folder)) << "an existing folder is not created again";
    const std::string file = dir / "IGN_0001/IGNITION.COD";
    std::ofstream(file) << "x";
    EXPECT_TRUE(shell.PathExists(file));
    EXPECT_TRUE(shell.DeleteFile(file));
    EXPECT_FALSE(shell.PathExists(file));
    EXPECT_FALSE(shell.DeleteFile(file));

    const auto start = std::chrono::steady_clock::now();
    shell.Sleep(120);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
}

TEST(SystemShell, StartsAProgramWithItsWordsAsArgumentsAndNoShell)
{
    TempDir dir;
    ScopedCurrentDir inside(dir.path());
    WriteExecutable(dir / "TOOL.EXE", "#!/bin/sh\nprintf '%s|' \"$@\" > args.tmp && mv args.tmp args.txt\n");
    // Blanks split the words; everything else, quotes and $ included, reaches
    // the program literally because no shell reads the line.
    EXPECT_TRUE(platform::SystemShell().StartProgram("TOOL.EXE", "/e- /l-  .\\IGN_0001\\ignition $HOME;touch_x"));
    ASSERT_TRUE(WaitForFile(dir / "args.txt"));
    EXPECT_EQ(test_support::ReadWholeFile(dir / "args.txt"), "/e-|/l-|.\\IGN_0001\\ignition|$HOME;touch_x|");
    EXPECT_FALSE(std::filesystem::exists(dir / "touch_x"));

    EXPECT_FALSE(platform::SystemShell().StartProgram("MISSING.EXE", ""));
}

TEST(SystemShell, AWindowsProgramNeedsWine)
{
    TempDir dir;
    ScopedCurrentDir inside(dir.path());
    WriteExecutable(dir / "MPASM.EXE", "MZ\x90\x00 not a real program");
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    // With no wine on the path the start fails instead of running the file.
    ::setenv("PATH", dir.path().c_str(), 1);
    EXPECT_FALSE(platform::SystemShell().StartProgram("MPASM.EXE", "/q+"));
    // Opening a folder without a file manager is quietly nothing.
    platform::SystemShell().OpenFolder(dir.path().string());
    // A stand-in wine shows the program and its words go through it.
    WriteExecutable(dir / "wine", "#!/bin/sh\nprintf '%s|' \"$@\" > wine.tmp && /bin/mv wine.tmp wine.txt\n");
    EXPECT_TRUE(platform::SystemShell().StartProgram("MPASM.EXE", "/q+ a"));
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_TRUE(WaitForFile(dir / "wine.txt"));
    EXPECT_EQ(test_support::ReadWholeFile(dir / "wine.txt"), "./MPASM.EXE|/q+|a|");
}
