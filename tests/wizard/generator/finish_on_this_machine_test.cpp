// The Finish action with this machine's own services: two runs racing for
// one folder, and every way the assembler can fail to leave its image.
#include <gtest/gtest.h>

#include <barrier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/cp1251.h"
#include "platform/shell.h"
#include "project/curves/angle_tables.h"
#include "project/curves/table_builder.h"
#include "project/image_check.h"
#include "project/source/source_writer.h"
#include "tests/support/failure_of.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "wizard/generator/project_generator.h"

using namespace project;

namespace {

namespace fs = std::filesystem;
using test_support::ReadWholeFile;

// The real services, with folder windows noted instead of opened and, when
// asked, pauses skipped. Claims lost to another run are counted, and
// something can be done just before a program starts.
class MachineShell : public platform::LocalShell {
public:
    explicit MachineShell(bool pauses) : m_pauses(pauses) {}

    std::optional<platform::ProgramId> StartProgram(const std::string& program, const std::string& parameters,
                                                    const platform::Folder& outputFolder,
                                                    const std::string& outputName) override
    {
        if (beforeStart)
            beforeStart();
        return LocalShell::StartProgram(program, parameters, outputFolder, outputName);
    }

    platform::NewFolder CreateFolder(const std::string& path) override
    {
        platform::NewFolder created = LocalShell::CreateFolder(path);
        claimsLost += created.existed;
        return created;
    }
    void Sleep(int milliseconds) override
    {
        if (m_pauses)
            LocalShell::Sleep(milliseconds);
    }
    void OpenFolder(const std::string& path) override { opened += path; }

    int claimsLost = 0;
    std::string opened;
    std::function<void()> beforeStart;

private:
    bool m_pauses;
};

// Makes PATH a folder holding links to only the named programs, for as long
// as it lives.
class ScopedPath {
public:
    explicit ScopedPath(std::initializer_list<const char*> programs)
    {
        const char* path = std::getenv("PATH");
        m_saved = path ? path : "/usr/bin:/bin";
        for (const char* program : programs)
            for (const std::string dir : {"/usr/bin/", "/bin/"})
                if (fs::exists(dir + program) && !fs::exists(m_dir.path() / program))
                    fs::create_symlink(dir + program, m_dir.path() / program);
        ::setenv("PATH", m_dir.path().c_str(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", m_saved.c_str(), 1); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    TempDir m_dir;
    std::string m_saved;
};

void WriteFile(const fs::path& path, const std::string& text, fs::perms perms)
{
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, perms);
}

// How the message about an image that is not whole begins.
constexpr const char* kImageIncomplete =
    "Не удалось создать файл прошивки микроконтроллера IGNITION.HEX,\nт.к. файл IGNITION.HEX неполон: ";

class FinishOnThisMachine : public ::testing::Test {
protected:
    FinishOnThisMachine()
    {
        for (int i = 0; i < 3; ++i)
            m_curves[i].m_strTable = BuildTableText(g_PresetAngleIndex[i]);
        expectedSource = platform::Utf8ToCp1251(BuildIgnitionSource(kSettings, Curves(), std::tm{}).text).bytes;
    }

    std::optional<std::string> Run(platform::Shell& shell, int assemblerLimitMs = kAssemblerLimitMs)
    {
        return FailureOf(GenerateProject(shell, kSettings, Curves(), std::tm{}, assemblerLimitMs));
    }
    WizardCurves Curves() const { return {&m_curves[0], &m_curves[1], &m_curves[2]}; }

    static constexpr WizardSettings kSettings{0, 0, ENGINE_STOP, WARMING_SPARK};
    std::string expectedSource;

private:
    CurveState m_curves[3];
};

}  // namespace

TEST_F(FinishOnThisMachine, TwoRunsAtOnceEachGetAFolderAndAnIntactSourceOfTheirOwn)
{
    TempDir work;
    ScopedCurrentDir inside(work.path());
    constexpr int kPairs = 200;
    int claimsLost = 0;
    for (int pair = 0; pair < kPairs && !HasFailure(); ++pair) {
        MachineShell shells[2] = {MachineShell(false), MachineShell(false)};
        std::optional<std::string> results[2];
        std::barrier start(2);
        const auto run = [&](int i) {
            start.arrive_and_wait();
            results[i] = Run(shells[i]);
        };
        std::thread first(run, 0), second(run, 1);
        first.join();
        second.join();

        SCOPED_TRACE("pair " + std::to_string(pair));
        EXPECT_EQ(results[0], std::string(kNoAssemblerMessage));
        EXPECT_EQ(results[1], std::string(kNoAssemblerMessage));
        const std::set<std::string> opened = {shells[0].opened, shells[1].opened};
        EXPECT_EQ(opened, (std::set<std::string>{work / "IGN_0001", work / "IGN_0002"}));
        for (const char* folder : {"IGN_0001", "IGN_0002"}) {
            EXPECT_EQ(ReadWholeFile(work.path() / folder / "IGNITION.ASM"), expectedSource) << folder;
            fs::remove_all(work.path() / folder);
        }
        EXPECT_TRUE(fs::is_empty(work.path()));
        claimsLost += shells[0].claimsLost + shells[1].claimsLost;
    }
    std::printf(
        "%d pairs of Finish runs started at once; in %d of them both found IGN_0001 free and the "
        "later creator moved on to the next number\n",
        kPairs, claimsLost);
}

TEST_F(FinishOnThisMachine, AnAssemblerThatLeavesNoImageIsReportedAndTheProjectStays)
{
    const fs::perms runnable = fs::perms::owner_all;
    const fs::perms notRunnable = fs::perms::owner_read | fs::perms::owner_write;
    const auto script = [](const char* text, fs::perms perms) {
        return [=](const fs::path& work) { WriteFile(work / "MPASM.EXE", text, perms); };
    };
    struct Case {
        const char* what;
        std::function<void(const fs::path& work)> put;
        const char* message;
        const char* printedEnd;                        // how the message ends; null when the assembler printed nothing
        std::initializer_list<const char*> path = {};  // PATH holds only these, when any
    };
    const Case cases[] = {
        {"not executable", script("#!/bin/sh\necho started > started\n", notRunnable), kAssemblerNotStartedMessage,
         nullptr},
        {"a folder", [](const fs::path& work) { fs::create_directory(work / "MPASM.EXE"); },
         kAssemblerNotStartedMessage, nullptr},
        {"a dangling link", [](const fs::path& work) { fs::create_symlink("nowhere", work / "MPASM.EXE"); },
         kAssemblerNotStartedMessage, nullptr},
        {"a named pipe", [](const fs::path& work) { ::mkfifo((work / "MPASM.EXE").c_str(), 0755); },
         kAssemblerNotStartedMessage, nullptr},
        {"a link to a named pipe",
         [](const fs::path& work) {
             ::mkfifo((work / "pipe").c_str(), 0755);
             fs::create_symlink("pipe", work / "MPASM.EXE");
         },
         kAssemblerNotStartedMessage, nullptr},
        {"a script without #!", script("echo started > started\n", runnable), kAssemblerNotStartedMessage, nullptr},
        {"a Windows program without wine",
         script("MZ\x90 not really a program", runnable),
         kAssemblerNotStartedMessage,
         nullptr,
         {"sh"}},
        {"errors in the source",
         script("#!/bin/sh\nfor i in 1 2 3 4 5 6 7 8 9 10 11 12; do echo \"error $i\"; done\n"
                "echo 'on stderr' >&2\nexit 1\n",
                runnable),
         kAssemblerFailedMessage,
         "IGN_0001/IGNITION.LOG):\nerror 4\nerror 5\nerror 6\nerror 7\nerror 8\nerror 9\nerror 10\nerror 11\n"
         "error 12\non stderr"},
        {"the stand-in without gputils",
         [](const fs::path& work) { fs::copy_file(MPASM_ADAPTER, work / "MPASM.EXE"); },
         kAssemblerFailedMessage,
         "IGN_0001/IGNITION.LOG):\nMPASM.EXE: gpasm not found; install gputils (apt-get install gputils)",
         {"env", "bash", "basename", "dirname", "rm", "mv"}},
        {"an empty image", script("#!/bin/sh\necho assembled\n: > IGN_0001/IGNITION.HEX\n", runnable), kImageIncomplete,
         "файл пуст.\n\nПоследние строки вывода компилятора (IGN_0001/IGNITION.LOG):\nassembled"},
        {"an image cut short",
         script("#!/bin/sh\nprintf ':020000000528D1\\r\\n:10000800' > IGN_0001/IGNITION.HEX\n", runnable),
         kImageIncomplete, "строка 2: запись оборвана."},
        {"still running", script("#!/bin/sh\necho working\nsleep 3\n", runnable),
         "Не удалось создать файл прошивки микроконтроллера IGNITION.HEX,\n"
         "т.к. программа компилятор MPASM.EXE всё ещё работает спустя 1 с.",
         "IGN_0001/IGNITION.LOG):\nworking"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir work;
        ScopedCurrentDir inside(work.path());
        c.put(work.path());
        MachineShell shell(true);
        std::optional<std::string> result;
        {
            std::optional<ScopedPath> path;
            if (c.path.size() > 0)
                path.emplace(c.path);
            result = Run(shell, 1000);
        }

        ASSERT_TRUE(result);
        EXPECT_TRUE(result->starts_with(c.message)) << *result;
        if (c.printedEnd)
            EXPECT_TRUE(result->ends_with(c.printedEnd)) << *result;
        else
            EXPECT_EQ(*result, c.message);
        EXPECT_EQ(ReadWholeFile(work.path() / "IGN_0001/IGNITION.ASM"), expectedSource);
        EXPECT_FALSE(fs::exists(work.path() / "IGN_0001/IGNITION.HEX"));
        EXPECT_EQ(shell.opened, work / "IGN_0001");
        EXPECT_FALSE(fs::exists(work.path() / "started"));
    }
}

namespace {

// A disk that fills up: a small file system of its own where this process may
// mount one, otherwise a limit on the size of every file this process and its
// children write (the kernel then fails the write that crosses it, as a full
// disk would).
class FillingDisk {
public:
    virtual ~FillingDisk() = default;
    // The folder to work in, on that disk.
    virtual const fs::path& Folder() const = 0;
    // From now on, no more can be written.
    virtual void Fill() = 0;
};

class SmallFileSystem : public FillingDisk {
public:
    SmallFileSystem() { m_mounted = ::mount("tmpfs", m_dir.path().c_str(), "tmpfs", 0, "size=1m") == 0; }
    ~SmallFileSystem() override
    {
        if (m_mounted)
            ::umount2(m_dir.path().c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }
    const fs::path& Folder() const override { return m_dir.path(); }
    void Fill() override
    {
        const int fd = ::open((m_dir.path() / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const std::string block(4096, 'x');
        for (std::size_t size = block.size(); size > 0; size /= 2)
            while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        ::close(fd);
    }

private:
    TempDir m_dir;
    bool m_mounted = false;
};

class FileSizeLimit : public FillingDisk {
public:
    FileSizeLimit() : m_previousSignal(std::signal(SIGXFSZ, SIG_IGN)) { ::getrlimit(RLIMIT_FSIZE, &m_previous); }
    ~FileSizeLimit() override
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousSignal);
    }
    const fs::path& Folder() const override { return m_dir.path(); }
    // Files stop growing at 4 KiB: the source, the image and the debugger
    // file are all larger, the assembler's messages are not.
    void Fill() override
    {
        rlimit limit = m_previous;
        limit.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

private:
    TempDir m_dir;
    rlimit m_previous{};
    void (*m_previousSignal)(int);
};

}  // namespace

// The disk fills before the source is written, or while the assembler (the
// stand-in with gpasm, which itself ends with 0 when its writes fail) writes
// the image: either way a message says so and no half file stays under the
// name of a whole one.
TEST_F(FinishOnThisMachine, ADiskThatFillsUpIsReportedAndLeavesNoHalfFile)
{
    struct Kind {
        const char* what;
        std::function<std::unique_ptr<FillingDisk>()> make;
    };
    const Kind kinds[] = {
        {"a small file system",
         []() -> std::unique_ptr<FillingDisk> {
             auto disk = std::make_unique<SmallFileSystem>();
             return disk->Mounted() ? std::move(disk) : nullptr;
         }},
        {"a file size limit", [] { return std::make_unique<FileSizeLimit>(); }},
    };
    for (const Kind& kind : kinds) {
        for (const bool beforeTheSource : {true, false}) {
            SCOPED_TRACE(std::string(kind.what) + (beforeTheSource ? ", full before the source" : ", full later"));
            const std::unique_ptr<FillingDisk> disk = kind.make();
            if (!disk) {
                if (beforeTheSource)
                    std::printf("%s could not be mounted here; the file size limit fills the disk alone\n", kind.what);
                continue;
            }
            const fs::path& work = disk->Folder();
            fs::copy_file(MPASM_ADAPTER, work / "MPASM.EXE");
            ScopedCurrentDir inside(work);
            MachineShell shell(true);
            if (beforeTheSource)
                disk->Fill();
            else
                shell.beforeStart = [&] { disk->Fill(); };

            const std::optional<std::string> result = Run(shell);

            ASSERT_TRUE(result);
            EXPECT_TRUE(result->starts_with(beforeTheSource ? kSourceFailedMessage : kAssemblerFailedMessage))
                << *result;
            EXPECT_EQ(fs::exists(work / "IGN_0001/IGNITION.ASM"), !beforeTheSource);
            if (!beforeTheSource)
                EXPECT_EQ(ReadWholeFile(work / "IGN_0001/IGNITION.ASM"), expectedSource);
            for (const char* name : {"IGNITION.HEX", "IGNITION.hex"})
                EXPECT_FALSE(fs::exists(work / "IGN_0001" / name)) << name;
        }
    }
}

// Someone swaps the project folder for a link the moment the assembler is
// started: the stand-in works in the folder it was handed, not in the link's
// target.
TEST_F(FinishOnThisMachine, TheAssemblerWorksInTheHeldFolderWhateverItsNameComesToMean)
{
    TempDir work, other;
    ScopedCurrentDir inside(work.path());
    fs::copy_file(MPASM_ADAPTER, work / "MPASM.EXE");
    std::ofstream(other / "IGNITION.ASM", std::ios::binary) << "\tLIST p=16f84\r\n\torg 0\r\n\tgoto 0\r\n\tEND\r\n";
    std::ofstream(other / "IGNITION.HEX") << "someone's image";
    const auto contents = [&] {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(other.path()))
            files[entry.path().filename()] = ReadWholeFile(entry.path());
        return files;
    };
    const auto before = contents();
    MachineShell shell(true);
    shell.beforeStart = [&] {
        fs::rename(work / "IGN_0001", work / "ours");
        fs::create_directory_symlink(other.path(), work / "IGN_0001");
    };

    EXPECT_EQ(Run(shell), std::nullopt);

    EXPECT_EQ(contents(), before);
    EXPECT_EQ(ReadWholeFile(work / "ours/IGNITION.ASM"), expectedSource);
    EXPECT_TRUE(CheckImageIsWhole(ReadWholeFile(work / "ours/IGNITION.HEX"), kSettings.McuType));
}
