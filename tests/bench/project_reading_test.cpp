// Project folders for the bench: real generated ones, and broken ones that
// must end in a message naming the file and what is wrong, never a crash.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <functional>

#include "bench/core/bench_project.h"
#include "bench/core/curve_targets.h"
#include "bench/core/judge.h"
#include "platform/cp1251.h"
#include "project/curves/angle_tables.h"
#include "project/curves/table_builder.h"
#include "tests/bench/project_maker.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_locale.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace benchtest {
namespace {

using bench::FunctionKind;

struct GeneratedCase {
    WizardSettings settings;
    picsim::Chip chip;
    bool metal;
    FunctionKind func1, func2;
    int limit1, limit2;
    std::uint16_t lastSectorCnt;
};

TEST(ProjectReading, ReadsWhatTheWizardWrote)
{
    // clang-format off
    const GeneratedCase cases[] = {
        {DefaultSettings(), picsim::Chip::Pic16F84, true, FunctionKind::EngineStop, FunctionKind::WarmingSpark, 0, 0, 0x16},
        {{1, 1, PROTECT_2000, OVERRUN_6000}, picsim::Chip::Pic16F628, false, FunctionKind::Protect, FunctionKind::Overrun, 83, 27, 0x26},
        {{0, 1, OVERRUN_3000, NONE}, picsim::Chip::Pic16F84, false, FunctionKind::Overrun, FunctionKind::None, 55, 0, 0x16},
    };
    // clang-format on
    for (const GeneratedCase& c : cases) {
        SCOPED_TRACE(c.settings.Function1);
        const TempDir folder;
        MakeProject(folder.path(), c.settings);
        const bench::BenchProject project = LoadMadeProject(folder.path());
        const bench::FirmwareFacts& facts = project.facts;
        EXPECT_EQ(facts.chip, c.chip);
        EXPECT_EQ(facts.metalPetal, c.metal);
        EXPECT_EQ(facts.functions[0].kind, c.func1);
        EXPECT_EQ(facts.functions[1].kind, c.func2);
        EXPECT_EQ(facts.functions[0].limit, c.limit1);
        EXPECT_EQ(facts.functions[1].limit, c.limit2);
        EXPECT_EQ(facts.lastSectorCntAddress, c.lastSectorCnt);
        EXPECT_EQ(facts.sparkTimeAddress, c.lastSectorCnt + 1);
        // The choices come back from the summary, the tables stand in the
        // image where the firmware looks them up.
        const CurveChoice curves = DefaultCurves();
        EXPECT_EQ(project.angleIndex[0], curves.curveDefault);
        EXPECT_EQ(project.angleIndex[1], curves.curve1);
        EXPECT_EQ(project.angleIndex[2], curves.curve2);
        EXPECT_EQ(project.functions[0], c.settings.Function1);
        EXPECT_EQ(project.functions[1], c.settings.Function2);
        const auto table = bench::ImageTable(project.image, bench::TableAddress(bench::CurveRole::Curve2));
        const SparkTable expected = *BuildSparkTable(curves.curve2);
        for (int i = 0; i < kSparkTableSize; ++i)
            EXPECT_EQ(table[i], expected[i]) << i;
    }
}

void Write(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Replaces the first occurrence of a text in the folder's IGNITION.ASM.
void Edit(const std::filesystem::path& folder, const std::string& from, const std::string& to)
{
    std::string source = test_support::ReadWholeFile(folder / "IGNITION.ASM");
    const std::size_t at = source.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    Write(folder / "IGNITION.ASM", source.replace(at, from.size(), to));
}

struct BrokenCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> breakIt;
    const char* start;  // the message names the file
    const char* says;
};

TEST(ProjectReading, BrokenFoldersSayWhichFileAndWhat)
{
    // clang-format off
    const BrokenCase cases[] = {
        {"no HEX", [](const auto& f) { std::filesystem::remove(f / "IGNITION.HEX"); }, "IGNITION.HEX", "файла нет"},
        {"HEX that is text", [](const auto& f) { Write(f / "IGNITION.HEX", "Hello\n"); }, "IGNITION.HEX", "Intel HEX"},
        {"HEX with a bad checksum",
         [](const auto& f) { Write(f / "IGNITION.HEX", ":0400000064008B010D\r\n:00000001FF\r\n"); }, "IGNITION.HEX", "контрольная сумма"},
        {"HEX beyond the chip's memory",
         [](const auto& f) { Write(f / "IGNITION.HEX", IntelHexText({{0x0500, 0x3400}})); }, "IGNITION.HEX", "не помещается"},
        {"HEX word on no space of the chip",
         [](const auto& f) { Write(f / "IGNITION.HEX", IntelHexText({{0x3000, 0x3400}})); }, "IGNITION.HEX",
         "слово по адресу 0x3000 лежит вне памяти процессора PIC16F84"},
        {"no ASM", [](const auto& f) { std::filesystem::remove(f / "IGNITION.ASM"); }, "IGNITION.ASM", "файла нет"},
        {"ASM from another tool",
         [](const auto& f) { Write(f / "IGNITION.ASM", "\tlist p=16f877a\n#include <p16f877a.inc>\n\torg 0\n\tgoto $\n\tend\n"); },
         "IGNITION.ASM", "не исходный текст, созданный мастером"},
        {"ASM edited by hand", [](const auto& f) { Edit(f, "    movlw   .239", "    movlw   .238"); }, "IGNITION.ASM",
         "отличается от той, что записал бы мастер: «    movlw   .238» вместо «    movlw   .239»"},
    };
    // clang-format on
    const TempDir made;
    MakeProject(made.path());
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir folder;
        std::filesystem::copy(made.path(), folder.path(), std::filesystem::copy_options::recursive);
        c.breakIt(folder.path());
        const platform::Expected<bench::BenchProject> load = bench::LoadProject(folder.path());
        ASSERT_FALSE(load);
        EXPECT_NE(load.error().find(c.start), std::string::npos) << load.error();
        EXPECT_NE(load.error().find(c.says), std::string::npos) << load.error();
    }
    EXPECT_NE(bench::LoadProject(made.path() / "IGN_0404").error().find("не найдена"), std::string::npos);
}

// Titles and comparisons name the project by its folder however the user
// wrote the path.
TEST(ProjectReading, TheProjectIsNamedByItsFolderHoweverGiven)
{
    const std::string here = std::filesystem::current_path().filename().string();
    const std::pair<const char*, std::string> cases[] = {
        {"/home/user/IGN_0001", "IGN_0001"},
        {"./IGN_0001/", "IGN_0001"},
        {"/home/user/IGN_0001/.", "IGN_0001"},
        {"IGN_0002/../IGN_0001", "IGN_0001"},
        {".", here},
    };
    for (const auto& [given, name] : cases) {
        bench::BenchProject project;
        project.folder = given;
        EXPECT_EQ(bench::ProjectName(project), name) << given;
    }
}

// What the bench reads of the firmware from a source, and what it refuses
// there: sources edited so, the folder as a whole is refused above already.
TEST(ProjectReading, FirmwareFactsNameWhatTheSourceLacks)
{
    const TempDir made;
    MakeProject(made.path());
    const std::string source = test_support::ReadWholeFile(made.path() / "IGNITION.ASM");
    struct Case {
        const char* from;
        const char* to;
        const char* says;
    };
    const Case cases[] = {
        {"#define MODUL_CONFIG_METAL", ";", "MODUL_CONFIG"},
        {"#define FUNC2_WARMING_SPARK", "#define FUNC2_OVERRUN", "FUNC2_OVERRUN_LIMIT"},
        {"LastSectorCnt ", "Renamed ", "LastSectorCnt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        std::string edited = source;
        edited.replace(edited.find(c.from), std::string(c.from).size(), c.to);
        const platform::Expected<bench::FirmwareFacts> facts = bench::ReadFirmwareFacts(edited);
        ASSERT_FALSE(facts);
        EXPECT_NE(facts.error().find(c.says), std::string::npos) << facts.error();
    }
}

// The source's keywords and numbers are read in ASCII alone: the same facts,
// whatever the case they are written in, in every locale (in Turkish i and I
// are no pair). The window reads projects in the user's locale.
TEST(ProjectReading, FirmwareFactsAreTheSameInEveryLocale)
{
    const TempDir made;
    MakeProject(made.path(), {1, 1, PROTECT_2000, OVERRUN_6000});
    const std::string source = test_support::ReadWholeFile(made.path() / "IGNITION.ASM");
    const platform::Expected<bench::FirmwareFacts> expected = bench::ReadFirmwareFacts(source);
    ASSERT_TRUE(expected) << expected.error();
    struct Spelling {
        const char* from;
        const char* to;
    };
    const Spelling spellings[] = {
        {"", ""},
        {"LIST    p=16f628", "list    P=16F628"},
        {"LIST    p=16f628", "LiSt    p=16f628"},
        {"LastSectorCnt           EQU 0x26", "LastSectorCnt           equ 0X26"},
        {"SparkTime               EQU 0x27", "SparkTime               EqU H'27'"},
    };
    for (const char* locale : {"C", "C.UTF-8", "tr_TR.UTF-8", "ru_RU.UTF-8", "de_DE.UTF-8"}) {
        const ScopedLocale set(locale);
        ASSERT_TRUE(set.IsSet()) << locale << " is not installed (tools/deps.sh makes it)";
        for (const Spelling& s : spellings) {
            SCOPED_TRACE(std::string(locale) + ": " + s.to);
            std::string spelt = source;
            const std::size_t at = spelt.find(s.from);
            ASSERT_NE(at, std::string::npos);
            spelt.replace(at, std::string_view(s.from).size(), s.to);
            const platform::Expected<bench::FirmwareFacts> facts = bench::ReadFirmwareFacts(spelt);
            ASSERT_TRUE(facts) << facts.error();
            EXPECT_EQ(*facts, *expected);
        }
        const platform::Expected<bench::BenchProject> load = bench::LoadProject(made.path());
        EXPECT_TRUE(load) << locale << ": " << load.error();
    }
}

// A project of each earlier version loads as that version (the verdict then
// judges it by that version's rules).
TEST(ProjectReading, AProjectOfAnEarlierVersionLoadsAsThatVersion)
{
    EXPECT_EQ(LoadMadeProject(std::filesystem::path(BENCH_FIXTURES) / "earlier_rule").version,
              project::FirmwareVersion::kFirst);
    EXPECT_EQ(LoadMadeProject(std::filesystem::path(BENCH_FIXTURES) / "measured_count").version,
              project::FirmwareVersion::kMeasuredCount);
}

// A curve changed by hand: the earlier versions named it by its preset alone,
// this one as the user's own from that preset. Either way the project is the
// version's own and its curves are the ones the firmware was made from.
TEST(ProjectReading, CurvesChangedByHandReadAsTheVersionThatWroteThem)
{
    const CurveChoice changed = {
        {15, 27, 28, 24, 22, 20, 17, 0, 0}, {9, 17, 20, 18, 0, 0, 0, 0, 0}, g_PresetAngleIndex[2]};
    const std::pair<const char*, FirmwareVersion> fixtures[] = {
        {"hand_changed_predicted_count", FirmwareVersion::kPredictedCount},
        {"hand_changed_measured_count", FirmwareVersion::kMeasuredCount},
        {"hand_changed_first", FirmwareVersion::kFirst}};
    for (const auto& [folder, version] : fixtures) {
        SCOPED_TRACE(folder);
        const bench::BenchProject project = LoadMadeProject(std::filesystem::path(BENCH_FIXTURES) / folder);
        EXPECT_EQ(project.version, version);
        EXPECT_EQ(project.angleIndex[0], changed.curveDefault);
        EXPECT_EQ(project.angleIndex[1], changed.curve1);
        EXPECT_EQ(project.angleIndex[2], changed.curve2);
    }

    const TempDir folder;
    MakeProject(folder.path(), DefaultSettings(), changed);
    const std::string source =
        platform::Cp1251ToUtf8(test_support::ReadWholeFile(folder.path() / "IGNITION.ASM")).bytes;
    ASSERT_NE(source.find("график по умолчанию - своя (от №1 ОППОЗИТ)\r\n"), std::string::npos);
    const bench::BenchProject project = LoadMadeProject(folder.path());
    EXPECT_EQ(project.version, kCurrentFirmware);
    EXPECT_EQ(project.angleIndex[0], changed.curveDefault);
    EXPECT_EQ(project.angleIndex[1], changed.curve1);
    EXPECT_EQ(project.angleIndex[2], changed.curve2);
}

TEST(ProjectReading, NewestProjectFolderByNumber)
{
    const TempDir dir;
    for (const char* name : {"IGN_0002", "IGN_0010", "IGN_0003", "IGN_12", "IGN_00100"})
        std::filesystem::create_directory(dir.path() / name);
    Write(dir.path() / "IGN_0099", "a file, not a folder");
    EXPECT_EQ(bench::NewestProjectFolder(dir.path()), dir.path() / "IGN_0010");
    const TempDir empty;
    EXPECT_FALSE(bench::NewestProjectFolder(empty.path()));
}

}  // namespace
}  // namespace benchtest
