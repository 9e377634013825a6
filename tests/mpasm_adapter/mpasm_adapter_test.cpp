// The MPASM.EXE stand-in: the wizard's command line, names in any case, the
// outputs under the names the Windows assembler gives them, errors shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::CommandRun;
using test_support::ReadWholeFile;
using test_support::RunShellCommand;

std::string Adapter(const std::string& arguments)
{
    return test_support::ShellQuoted(MPASM_ADAPTER) + " " + arguments;
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Small sources in the wizard's line-end convention.
const char* const kSource84 =
    "\tLIST p=16f84\r\n\torg 0\r\n\tgoto start\r\n\torg 0x10\r\nstart\tmovlw 0x2A\r\n"
    "\tgoto start\r\n\tEND\r\n";
const char* const kSource628 = "\tLIST p=16f628\r\n\torg 0x500\r\n\tmovlw 0x55\r\n\tEND\r\n";
const char* const kBroken = "\tLIST p=16f84\r\n\tmovlw undefined_symbol\r\n\tEND\r\n";
// Assembles cleanly, but gpasm notes the bank-1 register in its operand.
const char* const kBankNote = "\tLIST p=16f84\r\n\tbsf 3,5\r\n\tmovwf 0x86\r\n\tEND\r\n";

// What gpasm itself makes of a source, for comparison.
std::string ImageByGpasm(const std::string& source)
{
    TempDir dir;
    std::ofstream(dir / "x.asm", std::ios::binary) << source;
    const CommandRun run = RunShellCommand("gpasm -o x.hex x.asm", dir.path());
    EXPECT_EQ(run.status, 0) << run.output;
    return ReadWholeFile(dir / "x.hex");
}

}  // namespace

TEST(MpasmAdapter, AssemblesTheSourceWhateverTheCaseIntoHexAndCodWithoutAListing)
{
    struct Case {
        const char* folder;
        const char* file;
        const char* source;
        const char* argument;
        std::string stem = "IGNITION";
    };
    const Case cases[] = {
        {"IGN_0001", "IGNITION.ASM", kSource84, ".\\IGN_0001\\ignition"},
        {"IGN_0002", "ignition.asm", kSource84, ".\\IGN_0002\\ignition"},
        {"IGN_0003", "Ignition.Asm", kSource628, ".\\ign_0003\\IGNITION"},
        {"IGN_0004", "IGNITION.ASM", kSource628, ".\\IGN_0004\\ignition.asm"},
        // A name like a switch still reaches gpasm as a file name.
        {"IGN_0005", "-ignition.asm", kSource84, ".\\IGN_0005\\-ignition", "-IGNITION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        TempDir work;
        fs::create_directory(work / c.folder);
        std::ofstream(work.path() / c.folder / c.file, std::ios::binary) << c.source;

        const CommandRun run = RunShellCommand(Adapter(std::string("/e- /l- /q+ '") + c.argument + "'"), work.path());

        EXPECT_EQ(run.status, 0) << run.output;
        std::vector<std::string> expected = {c.stem + ".COD", c.stem + ".HEX", c.file};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(work.path() / c.folder), expected);
        EXPECT_EQ(ReadWholeFile(work.path() / c.folder / (c.stem + ".HEX")), ImageByGpasm(c.source));
        EXPECT_EQ(Names(work.path()), std::vector<std::string>{c.folder});
    }
}

TEST(MpasmAdapter, ErrorsArePrintedAndLeaveNoImage)
{
    TempDir work;
    fs::create_directory(work / "IGN_0001");
    std::ofstream(work / "IGN_0001/IGNITION.ASM", std::ios::binary) << kBroken;
    // An image from an earlier run must not pass for the result of this one.
    std::ofstream(work / "IGN_0001/IGNITION.HEX") << ":00000001FF\n";

    const CommandRun run = RunShellCommand(Adapter("/e- /l- /q+ '.\\IGN_0001\\ignition'"), work.path());

    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("undefined_symbol"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("IGNITION.ASM:2:"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(work / "IGN_0001/IGNITION.HEX"));
    EXPECT_FALSE(fs::exists(work / "IGN_0001/IGNITION.lst"));
}

TEST(MpasmAdapter, StaysQuietAboutInformationalMessages)
{
    TempDir work;
    fs::create_directory(work / "IGN_0001");
    std::ofstream(work / "IGN_0001/IGNITION.ASM", std::ios::binary) << kBankNote;

    const CommandRun run = RunShellCommand(Adapter("/e- /l- /q+ '.\\IGN_0001\\ignition'"), work.path());

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(fs::exists(work / "IGN_0001/IGNITION.HEX"));
}

TEST(MpasmAdapter, RefusesAnyOtherCommandLineAndAMissingSource)
{
    struct Case {
        const char* arguments;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"", 2, "usage"},
        {"/e- /l- '.\\IGN_0001\\ignition'", 2, "usage"},
        {"/e+ /l- /q+ '.\\IGN_0001\\ignition'", 2, "usage"},
        {"/e- /l- /q+ '.\\IGN_0001\\ignition' extra", 2, "usage"},
        {"/e- /l- /q+ '.\\IGN_0001\\ignition\n-o/tmp/elsewhere.hex'", 2, "not one Windows-style path"},
        {"/e- /l- /q+ './IGN_0001/ignition'", 2, "not one Windows-style path"},
        {"/e- /l- /q+ '.\\IGN_0001\\ign*'", 2, "not one Windows-style path"},
        {"/e- /l- /q+ ''", 2, "not one Windows-style path"},
        {"/e- /l- /q+ '.\\IGN_0009\\ignition'", 1, "no source file"},
        {"/e- /l- /q+ '.\\IGN_0001\\other'", 1, "no source file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        TempDir work;
        fs::create_directory(work / "IGN_0001");
        std::ofstream(work / "IGN_0001/IGNITION.ASM", std::ios::binary) << kSource84;

        const CommandRun run = RunShellCommand(Adapter(c.arguments), work.path());

        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(Names(work / "IGN_0001"), std::vector<std::string>{"IGNITION.ASM"});
    }
}

TEST(MpasmAdapter, LeavesAnOutputNameThatIsNotARegularFileAlone)
{
    struct Case {
        const char* name;
        bool folder;  // a folder of that name; otherwise a link to a file outside
    };
    // Every name it writes or removes, gpasm's lower-case ones and its listing
    // among them.
    const Case cases[] = {{"IGNITION.HEX", true}, {"IGNITION.COD", true},  {"IGNITION.HEX", false},
                          {"IGNITION.lst", true}, {"IGNITION.lst", false}, {"IGNITION.hex", true},
                          {"IGNITION.cod", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir work, outside;
        fs::create_directory(work / "IGN_0001");
        std::ofstream(work / "IGN_0001/IGNITION.ASM", std::ios::binary) << kSource84;
        std::ofstream(outside / "kept") << "kept";
        if (c.folder)
            fs::create_directory(work.path() / "IGN_0001" / c.name);
        else
            fs::create_symlink(outside / "kept", work.path() / "IGN_0001" / c.name);

        const CommandRun run = RunShellCommand(Adapter("/e- /l- /q+ '.\\IGN_0001\\ignition'"), work.path());

        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(std::string(c.name) + " exists and is not a regular file"), std::string::npos)
            << run.output;
        EXPECT_EQ(Names(work / "IGN_0001"), (std::vector<std::string>{"IGNITION.ASM", c.name}));
        if (c.folder) {
            EXPECT_TRUE(fs::is_empty(work.path() / "IGN_0001" / c.name));
        }
        EXPECT_EQ(Names(outside.path()), std::vector<std::string>{"kept"});
        EXPECT_EQ(ReadWholeFile(outside / "kept"), "kept");
    }
}

// gpasm ends with 0 even when writing its image failed (a full disk): what it
// left is checked, and an empty or cut image is removed with a message.
TEST(MpasmAdapter, RefusesAnImageThatGpasmLeftUnfinished)
{
    const std::string whole = ImageByGpasm(kSource84);
    const std::string cases[] = {
        "",
        whole.substr(0, whole.rfind(":00000001FF")),
        whole.substr(0, whole.size() / 2),
    };
    for (const std::string& image : cases) {
        SCOPED_TRACE(image);
        TempDir work, bin;
        fs::create_directory(work / "IGN_0001");
        std::ofstream(work / "IGN_0001/IGNITION.ASM", std::ios::binary) << kSource84;
        // A gpasm that writes this image where it is told to, and succeeds.
        std::ofstream(bin / "image", std::ios::binary) << image;
        std::ofstream(bin / "gpasm") << "#!/bin/sh\ncp " << test_support::ShellQuoted(bin / "image")
                                     << " \"$4\"\n: > IGNITION.cod\n";
        fs::permissions(bin / "gpasm", fs::perms::owner_all);

        const CommandRun run = RunShellCommand("PATH=" + test_support::ShellQuoted(bin.path().string()) + ":$PATH " +
                                                   Adapter("/e- /l- /q+ '.\\IGN_0001\\ignition'"),
                                               work.path());

        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("IGNITION.HEX unfinished"), std::string::npos) << run.output;
        EXPECT_EQ(Names(work / "IGN_0001"), std::vector<std::string>{"IGNITION.ASM"});
    }
}

// Handed the project folder open, it works there even when the folder's name
// has been given to a link meanwhile; a descriptor that is no open folder is
// refused.
TEST(MpasmAdapter, WorksInTheFolderItIsHandedWhateverItsNameComesToMean)
{
    TempDir work, other;
    fs::create_directory(work / "IGN_0001");
    std::ofstream(work / "IGN_0001/IGNITION.ASM", std::ios::binary) << kSource84;
    std::ofstream(other / "IGNITION.ASM", std::ios::binary) << kSource628;

    const CommandRun run = RunShellCommand(
        "exec 3<IGN_0001 && mv IGN_0001 ours && ln -s " + test_support::ShellQuoted(other.path().string()) +
            " IGN_0001 && IGN_FOLDER_FD=3 " + Adapter("/e- /l- /q+ '.\\IGN_0001\\ignition'"),
        work.path());

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadWholeFile(work / "ours/IGNITION.HEX"), ImageByGpasm(kSource84));
    EXPECT_EQ(Names(other.path()), std::vector<std::string>{"IGNITION.ASM"});

    for (const char* descriptor : {"7", "x", "0"}) {
        SCOPED_TRACE(descriptor);
        const CommandRun refused = RunShellCommand(std::string("IGN_FOLDER_FD=") + descriptor + " " +
                                                       Adapter("/e- /l- /q+ '.\\IGN_0001\\ignition'") + " </dev/null",
                                                   work.path());
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_NE(refused.output.find("names no open folder"), std::string::npos) << refused.output;
    }
    EXPECT_EQ(Names(other.path()), std::vector<std::string>{"IGNITION.ASM"});
}

// Names are matched and the outputs named in ASCII alone, whatever the
// locale: in Turkish i and I are no pair, and a Cyrillic name keeps its case.
TEST(MpasmAdapter, FoldsTheCaseOfNamesInAsciiAloneInEveryLocale)
{
    struct Case {
        const char* folder;
        const char* file;
        const char* argument;
        const char* image;  // what it writes; null when it finds no source
    };
    const Case cases[] = {
        {"IGN_0001", "IGNITION.ASM", ".\\ign_0001\\ignition", "IGNITION.HEX"},
        {"ign_0002", "ignition.asm", ".\\IGN_0002\\IGNITION", "IGNITION.HEX"},
        {"IGN_0003", "прошивка.asm", ".\\IGN_0003\\прошивка", "прошивка.HEX"},
        {"IGN_0004", "Прошивка.ASM", ".\\IGN_0004\\Прошивка", "Прошивка.HEX"},
        {"Проекты", "IGNITION.ASM", ".\\ПРОЕКТЫ\\ignition", nullptr},
    };
    for (const char* locale : {"C", "C.UTF-8", "tr_TR.UTF-8", "ru_RU.UTF-8", "de_DE.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale << " is not installed (tools/deps.sh makes it)";
        std::setlocale(LC_CTYPE, "C");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + ": " + c.argument);
            TempDir work;
            fs::create_directory(work / c.folder);
            std::ofstream(work.path() / c.folder / c.file, std::ios::binary) << kSource84;

            const CommandRun run = RunShellCommand(std::string("LANG=") + locale + " LC_ALL=" + locale + " " +
                                                       Adapter(std::string("/e- /l- /q+ '") + c.argument + "'"),
                                                   work.path());

            if (c.image) {
                EXPECT_EQ(run.status, 0) << run.output;
                EXPECT_EQ(ReadWholeFile(work.path() / c.folder / c.image), ImageByGpasm(kSource84));
            } else {
                EXPECT_EQ(run.status, 1) << run.output;
                EXPECT_NE(run.output.find("no source file"), std::string::npos) << run.output;
                EXPECT_EQ(Names(work.path() / c.folder), std::vector<std::string>{c.file});
            }
        }
    }
}

// Where two entries spell the given name in different cases and neither
// exactly, picking one would be a guess: it is refused, naming both.
TEST(MpasmAdapter, RefusesANameThatTwoEntriesSpellAlike)
{
    struct Case {
        const char* what;
        std::vector<std::string> sources;  // folder/file
        const char* argument;
        bool handed;        // the folder handed open, as Flintara does
        const char* names;  // what the refusal names; null when it assembles
    };
    const Case cases[] = {
        {"two folders",
         {"IGN_0001/IGNITION.ASM", "ign_0001/IGNITION.ASM"},
         ".\\Ign_0001\\ignition",
         false,
         "./IGN_0001 and ./ign_0001"},
        {"two files",
         {"IGN_0001/IGNITION.ASM", "IGN_0001/ignition.asm"},
         ".\\IGN_0001\\Ignition",
         false,
         "./IGN_0001/IGNITION.ASM and ./IGN_0001/ignition.asm"},
        {"two files in the folder handed",
         {"IGN_0001/IGNITION.ASM", "IGN_0001/Ignition.asm"},
         ".\\IGN_0001\\ignition",
         true,
         "./IGNITION.ASM and ./Ignition.asm"},
        {"one of them spelt exactly",
         {"IGN_0001/IGNITION.ASM", "ign_0001/IGNITION.ASM"},
         ".\\IGN_0001\\ignition",
         false,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir work;
        for (const std::string& source : c.sources) {
            fs::create_directories((work.path() / source).parent_path());
            std::ofstream(work.path() / source, std::ios::binary) << kSource84;
        }
        const std::string folder = fs::path(c.sources.front()).parent_path();

        const CommandRun run =
            RunShellCommand((c.handed ? "exec 3<" + folder + " && IGN_FOLDER_FD=3 " : std::string()) +
                                Adapter(std::string("/e- /l- /q+ '") + c.argument + "'"),
                            work.path());

        if (!c.names) {
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_TRUE(fs::exists(work.path() / folder / "IGNITION.HEX"));
            continue;
        }
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.names), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("spell"), std::string::npos) << run.output;
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work.path()))
            if (entry.is_regular_file())
                left.push_back(fs::relative(entry.path(), work.path()).string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.sources);
    }
}
