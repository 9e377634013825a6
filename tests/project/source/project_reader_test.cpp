#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "project/curves/angle_tables.h"
#include "project/curves/curve_labels.h"
#include "project/curves/table_builder.h"
#include "project/source/project_reader.h"
#include "project/source/source_writer.h"
#include "tests/project/source/source_helpers.h"
#include "tests/support/settings_cases.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace {

namespace fs = std::filesystem;
using Indexes = std::array<int, kSpeedPointCount>;

bool IsNone(int point, int option)
{
    return g_SpeedPoints[point].values[option] == 0;
}

// A curve the curve page can hold, made as a user would make it: start from
// preset `preset`, set `point` to `option`. A slower "нет" that would keep the
// point disabled first gets the point's first angle; a "нет" at the point
// carries on to every faster point.
CurveState EditedCurve(int preset, int point, int option)
{
    Indexes indexes = g_PresetAngleIndex[preset];
    indexes[point] = option;
    for (int p = 0; p < point; ++p)
        if (IsNone(p, indexes[p]) && !IsNone(point, option))
            indexes[p] = 1;
    for (int p = point + 1; p < kSpeedPointCount; ++p)
        if (IsNone(p - 1, indexes[p - 1]))
            indexes[p] = 0;
    return {preset, indexes, {}};
}

// Every curve case: each preset as applied, every option of every speed point
// (on each of the eight presets in turn), and a preset left showing while the
// angles were set by hand to another preset's.
std::vector<CurveState> CurveCases()
{
    std::vector<CurveState> cases;
    for (int k = 0; k < kPresetCount; ++k)
        cases.push_back({k, g_PresetAngleIndex[k], {}});
    int n = 0;
    for (int p = 0; p < kSpeedPointCount; ++p)
        for (std::size_t option = 0; option < g_SpeedPoints[p].labels.size(); ++option)
            cases.push_back(EditedCurve(n++ % kPresetCount, p, static_cast<int>(option)));
    cases.push_back({3, g_PresetAngleIndex[5], {}});
    return cases;
}

void ExpectSameCurve(const CurveState& read, const CurveState& written, const char* role)
{
    EXPECT_EQ(read.m_nPreset, written.m_nPreset) << role;
    EXPECT_EQ(read.m_nAngleIndex, written.m_nAngleIndex) << role;
    EXPECT_TRUE(read.m_strTable.empty()) << role;
}

// Writes the source of every case with the writer and reads it back, through
// the project folder and through the file itself in turn. Each curve role gets
// every curve case and each settings record comes once.
TEST(ProjectReader, EverySourceTheWizardCanWriteReadsBackAsItsChoices)
{
    const std::vector<CurveState> curves = CurveCases();
    const std::vector<WizardSettings> settings = test_support::EverySettingsThePagesAllow();
    ASSERT_EQ(curves.size(), 8u + 281u + 1u);
    ASSERT_EQ(settings.size(), 2u * 2u * 91u);
    const std::size_t count = std::max(curves.size(), settings.size());
    const int years[] = {2024, 999, 2099};

    const TempDir dir;
    const fs::path folder = dir.path() / "IGN_0001";
    fs::create_directory(folder);
    const std::string file = (folder / kSourceFileName).string();
    for (std::size_t n = 0; n < count; ++n) {
        CurveState written[3];
        for (std::size_t role = 0; role < 3; ++role) {
            written[role] = curves[(n + role * curves.size() / 3) % curves.size()];
            written[role].m_strTable = BuildTableText(written[role].m_nAngleIndex);
        }
        const WizardSettings& s = settings[n % settings.size()];
        const std::tm time = Time(years[n % 3], 1 + n % 12, 1 + n % 28, n % 24, n % 60, (n * 7) % 60);
        ASSERT_EQ(WriteIgnitionSource(file, s, {&written[0], &written[1], &written[2]}, time), 1);

        SCOPED_TRACE(testing::Message() << "case " << n);
        const ProjectReading reading = ReadProjectSource(n % 2 == 0 ? folder.string() : file);
        ASSERT_TRUE(reading.has_value()) << reading.error();
        const ProjectChoices& read = reading->choices;
        EXPECT_EQ(reading->match.origin, SourceOrigin::kThisVersion);
        EXPECT_EQ(read.settings.McuType, s.McuType);
        EXPECT_EQ(read.settings.ModulatorType, s.ModulatorType);
        EXPECT_EQ(read.settings.Function1, s.Function1);
        EXPECT_EQ(read.settings.Function2, s.Function2);
        ExpectSameCurve(read.curveDefault, written[0], "default curve");
        ExpectSameCurve(read.curve1, written[1], "curve 1");
        ExpectSameCurve(read.curve2, written[2], "curve 2");
    }
}

// A label or a preset name that stands at two places. The program's lists
// hold each text once, so these run on small lists made for the purpose:
// every point offers "0.0", "5.0" twice and "нет"; "Q" names two presets.
TEST(ProjectReader, TextsStandingAtTwoPlacesResolveTowardsThePreset)
{
    static constexpr std::array<const char*, 4> kLabels = {"0.0", "5.0", "5.0", "нет"};
    static constexpr std::array<std::uint8_t, 4> kValues = {10, 9, 9, 0};
    std::array<SpeedPoint, kSpeedPointCount> points;
    for (int p = 0; p < kSpeedPointCount; ++p)
        points[p] = {1000 * (p + 1), kLabels, kValues};
    static constexpr std::array<const char*, 4> kNames = {"P", "Q", "Q", "R"};
    static constexpr std::array<Indexes, 4> kRows = {{
        {1, 1, 1, 1, 1, 1, 1, 1, 1},
        {2, 2, 2, 2, 2, 2, 2, 2, 2},
        {0, 0, 0, 0, 2, 2, 2, 2, 2},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
    }};
    const CurveTables tables{points, kNames, kRows};

    const auto labels = [](std::string_view slow, std::string_view fast, int firstFast) {
        std::array<std::string_view, kSpeedPointCount> all;
        for (int p = 0; p < kSpeedPointCount; ++p)
            all[p] = p < firstFast ? slow : fast;
        return all;
    };
    struct Case {
        const char* what;
        std::string_view preset;
        std::array<std::string_view, kSpeedPointCount> labels;
        CurveLabelFault fault;
        int presetRead;
        Indexes indexes;
        int point;
    };
    // clang-format off
    const Case cases[] = {
        {"the preset's own index of a doubled label", "P", labels("5.0", "5.0", 0), CurveLabelFault::kNone, 0,
         {1, 1, 1, 1, 1, 1, 1, 1, 1}, -1},
        {"the other index when the preset uses it", "Q", labels("5.0", "5.0", 0), CurveLabelFault::kNone, 1,
         {2, 2, 2, 2, 2, 2, 2, 2, 2}, -1},
        {"the first index when the preset puts another text there", "R", labels("5.0", "5.0", 0),
         CurveLabelFault::kNone, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, -1},
        {"a doubled name: the preset that agrees at more points", "Q", labels("0.0", "5.0", 4),
         CurveLabelFault::kNone, 2, {0, 0, 0, 0, 2, 2, 2, 2, 2}, -1},
        {"a doubled name, curve changed by hand: still the closer one", "Q", labels("5.0", "0.0", 8),
         CurveLabelFault::kNone, 1, {2, 2, 2, 2, 2, 2, 2, 2, 0}, -1},
        {"unknown preset", "S", labels("5.0", "5.0", 0), CurveLabelFault::kUnknownPreset, 0, {}, -1},
        {"unknown label", "P", labels("5.0", "7.5", 3), CurveLabelFault::kUnknownOption, 0, {}, 3},
        {"an angle after \"нет\"", "R", {"0.0", "0.0", "0.0", "0.0", "0.0", "нет", "5.0", "нет", "нет"},
         CurveLabelFault::kOptionAfterNone, 0, {}, 6},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CurveFromLabels read = CurveFromSummaryLabels(c.preset, c.labels, tables);
        EXPECT_EQ(read.fault, c.fault);
        EXPECT_EQ(read.point, c.point);
        if (c.fault == CurveLabelFault::kNone) {
            EXPECT_EQ(read.preset, c.presetRead);
            EXPECT_EQ(read.angleIndex, c.indexes);
        }
    }
}

// The source of the start settings as UTF-8 text; the cases below change it
// and hand it over in cp1251.
class ProjectReaderRefusal : public ::testing::Test {
protected:
    ProjectReaderRefusal()
    {
        for (int k : {1, 0, 2})
            m_curves.push_back({k, g_PresetAngleIndex[k], BuildTableText(g_PresetAngleIndex[k])});
        m_text = BuildIgnitionSource({0, 0, ENGINE_STOP, WARMING_SPARK}, {&m_curves[0], &m_curves[1], &m_curves[2]},
                                     Time(2024, 3, 1, 9, 5, 7))
                     .text;
    }

    void ExpectRefused(const std::string& bytes, const std::string& fragment)
    {
        const ProjectReading reading = ReadProjectChoices(bytes);
        EXPECT_FALSE(reading.has_value());
        EXPECT_TRUE(reading.error().starts_with("Не удалось загрузить настройки из «IGNITION.ASM»: "))
            << reading.error();
        EXPECT_NE(reading.error().find(fragment), std::string::npos) << reading.error();
    }

    std::vector<CurveState> m_curves;
    std::string m_text;
};

TEST_F(ProjectReaderRefusal, TheUnchangedSourceIsAccepted)
{
    const ProjectReading reading = ReadProjectChoices(ToCp1251(m_text));
    ASSERT_TRUE(reading.has_value()) << reading.error();
    EXPECT_EQ(reading->choices.curve2.m_nPreset, 2);
}

// The text with every CR LF replaced by `end`.
std::string WithLineEnds(const std::string& text, const std::string& end)
{
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; from = at + 2, at = text.find("\r\n", from))
        out.append(text, from, at - from).append(end);
    return out.append(text, from);
}

TEST_F(ProjectReaderRefusal, FilesNotOfOursOrCutShort)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* fragment;
    };
    const auto cutAt = [this](const std::string& marker, int offset) {
        const std::size_t at = m_text.find(marker);
        EXPECT_NE(at, std::string::npos) << marker;
        return ToCp1251(m_text.substr(0, at + offset));
    };
    const std::string whole = ToCp1251(m_text);
    const Case cases[] = {
        {"empty", "", "файл пуст"},
        {"another program's source", "    LIST    p=16f84\r\n#include <p16f84.inc>\r\n    END\r\n",
         "начинается не с его заголовка"},
        {"cut in the first line", whole.substr(0, 40), "обрывается в начале заголовка"},
        {"cut in the date", cutAt("; Дата: ", 15), "не заканчивается строкой «END»"},
        {"cut in the summary", cutAt("график 1 - ", 4), "не заканчивается строкой «END»"},
        {"cut after the summary", cutAt("; Контроллер", 0), "не заканчивается строкой «END»"},
        {"cut in a table", cutAt("TableDefault;", 4), "не заканчивается строкой «END»"},
        {"cut in the last line", whole.substr(0, whole.size() - 1), "не заканчивается строкой «END»"},
        {"text after the end", whole + "; ещё\r\n", "не заканчивается строкой «END»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(c.bytes, c.fragment);
    }
}

// A source opened and saved again by an editor that changed its encoding or
// its line ends: the refusal says what changed, not that it is another file.
TEST_F(ProjectReaderRefusal, ASourceSavedInAnotherFormIsNamedSo)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<const char*> fragments;
    };
    const std::string bom = "\xEF\xBB\xBF";
    const char* const kResaved = "файл пересохранён в другом виде (";
    const char* const kForm =
        "), а мастер читает его только в том виде, в каком записал: cp1251 (Windows-1251) с "
        "концами строк CR LF";
    const Case cases[] = {
        {"UTF-8", m_text, {kResaved, "кодировка UTF-8 вместо cp1251)", kForm}},
        {"UTF-8 with a byte-order mark", bom + m_text, {"(кодировка UTF-8 с меткой BOM вместо cp1251)"}},
        {"a byte-order mark before cp1251", bom + ToCp1251(m_text), {"(метка BOM в начале)"}},
        {"LF line ends", ToCp1251(WithLineEnds(m_text, "\n")), {"(концы строк LF вместо CR LF)"}},
        {"CR line ends", ToCp1251(WithLineEnds(m_text, "\r")), {"(концы строк CR вместо CR LF)"}},
        {"UTF-8 with LF line ends",
         WithLineEnds(m_text, "\n"),
         {"(кодировка UTF-8 вместо cp1251, концы строк LF вместо CR LF)"}},
        {"UTF-8 with a mark and CR line ends",
         bom + WithLineEnds(m_text, "\r"),
         {"(кодировка UTF-8 с меткой BOM вместо cp1251, концы строк CR вместо CR LF)"}},
        {"LF in the header's first lines only",
         ToCp1251(WithLineEnds(m_text.substr(0, m_text.find("; Дата: ")), "\n") +
                  m_text.substr(m_text.find("; Дата: "))),
         {"(концы строк не везде CR LF)"}},
        // Not the wizard's opening lines in any form: another file.
        {"another program's source in UTF-8",
         "; Файл: мой.asm\n    LIST p=16f84\n    END\n",
         {"это не исходный текст, созданный мастером: файл начинается не с его заголовка"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* fragment : c.fragments)
            ExpectRefused(c.bytes, fragment);
    }
}

// Each case replaces one stretch of the source's header.
TEST_F(ProjectReaderRefusal, HeadersAndSummariesTheWizardDoesNotWrite)
{
    struct Case {
        std::string from;
        std::string to;
        std::string fragment;
    };
    const std::string angles = "углы опережения - ";
    const Case cases[] = {
        {"Версия: 2.0", "Версия: 2.1", "заголовок файла не такой"},
        {"01.03.2024", "1.03.2024", "заголовок файла не такой"},
        {"09:05:07", "09:05:-7", "заголовок файла не такой"},
        {"PIC16F84 и его", "PIC16F877 и его",
         "в строке «микроконтроллер» неизвестное значение «PIC16F877 и его модификации»"},
        {"АКТИВНЫЙ ЭЛЕМЕНТ - МЕТАЛЛИЧЕСКИЙ ЛЕПЕСТОК", "", "в строке «конфигурация шторки» не указано значение"},
        {"№2 ОППОЗИТ", "№9 ОППОЗИТ", "график по умолчанию: неизвестная предустановка «№9 ОППОЗИТ»"},
        {"№3 ОППОЗИТ", "№3 ОППОЗИТ ", "график 2: неизвестная предустановка «№3 ОППОЗИТ »"},
        {"№2 ОППОЗИТ", "своя (от №9 ОППОЗИТ)", "график по умолчанию: неизвестная предустановка «№9 ОППОЗИТ»"},
        // A curve left as its preset made it is never the user's own.
        {"№3 ОППОЗИТ", "своя (от №3 ОППОЗИТ)",
         "не такая, какой мастер записывает сводку этих настроек: «;           график 2 - своя (от №3 ОППОЗИТ)»"},
        {angles + "3.3  19.5  30.5", angles + "3.3  19.5  30.6",
         "график по умолчанию: на 3000 об/мин нет варианта «30.6»"},
        {angles + "2.2  12.3", angles + "2.2  нет", "график 1: на 2000 об/мин нет варианта «нет»"},
        {"38.2  40.7  40.0  нет", "38.2  нет  40.0  нет",
         "график по умолчанию: на 7000 об/мин стоит «40.0» после «нет» на 6000 об/мин"},
        {"27.5  нет  нет", "27.5  нет", "график 1: в строке углов должно быть 9 значений, а их 8"},
        {"45.0  нет  нет", "45.0  нет   нет", "график 2: на 10000 об/мин нет варианта « нет»"},
        {"график 1 - №1 ОППОЗИТ", "график один - №1 ОППОЗИТ", "нет строки «график 1 - …»"},
        {"- ПРОГРЕВ СВЕЧЕЙ", "- ПРОГРЕВ", "в строке «дополнительная функция 2» неизвестное значение «ПРОГРЕВ»"},
        {"- ПРОГРЕВ СВЕЧЕЙ", "- ДВИГАТЕЛЬ-СТОП", "функция «ДВИГАТЕЛЬ-СТОП» выбрана для обоих выводов"},
        // Right names in a wording the summary never has.
        {"ОППОЗИТ\r\n;           ", "ОППОЗИТ\r\n;           \r\n;           ", "строка 18 не такая"},
        {"ПРОГРЕВ СВЕЧЕЙ\r\n;           \r\n;---", "ПРОГРЕВ СВЕЧЕЙ\r\n;           \r\n;           \r\n;---",
         "строка 30 не такая"},
        {"ПРОГРЕВ СВЕЧЕЙ\r\n;           \r\n;---", "ПРОГРЕВ СВЕЧЕЙ\r\n;           \r\n; ---", "строка 30 не такая"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        std::string text = m_text;
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        ExpectRefused(ToCp1251(text.replace(at, c.from.size(), c.to)), c.fragment);
    }
}

// Folders and files as the user may choose them.
TEST(ProjectReaderFiles, FolderOrFileWhateverTheSpellingOfTheName)
{
    std::vector<CurveState> curves;
    for (int k : {5, 6, 7})
        curves.push_back({k, g_PresetAngleIndex[k], BuildTableText(g_PresetAngleIndex[k])});
    const WizardCurves roles = {&curves[0], &curves[1], &curves[2]};
    const std::string good =
        ToCp1251(BuildIgnitionSource({1, 1, NONE, OVERRUN_6000}, roles, Time(2024, 12, 31, 23, 59, 59)).text);
    struct File {
        const char* name;
        std::string bytes;
    };
    struct Case {
        const char* what;
        std::vector<File> files;  // in the folder IGN_0007
        const char* open;         // relative to the temporary folder
        const char* fragment;     // empty when the choices are read
        const char* named;        // what the message names, relative to the temporary folder
    };
    // clang-format off
    const Case cases[] = {
        {"project folder", {{"IGNITION.ASM", good}}, "IGN_0007", "", ""},
        {"the file itself", {{"IGNITION.ASM", good}}, "IGN_0007/IGNITION.ASM", "", ""},
        {"a file under another name", {{"copy.asm", good}}, "IGN_0007/copy.asm", "", ""},
        {"name in small letters", {{"ignition.asm", good}}, "IGN_0007", "", ""},
        {"the exact spelling wins", {{"IGNITION.ASM", good}, {"ignition.asm", "junk"}}, "IGN_0007", "", ""},
        {"two other spellings", {{"ignition.asm", good}, {"Ignition.Asm", good}}, "IGN_0007",
         "несколько файлов с именем IGNITION.ASM", "IGN_0007"},
        {"no such folder", {}, "IGN_0008", "такой папки или файла нет", "IGN_0008"},
        {"folder without the source", {{"IGNITION.HEX", good}}, "IGN_0007", "в папке нет файла IGNITION.ASM",
         "IGN_0007"},
        {"a broken source in the folder", {{"IGNITION.ASM", good.substr(0, 5000)}}, "IGN_0007",
         "не заканчивается строкой «END»", "IGN_0007/IGNITION.ASM"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        fs::create_directory(dir.path() / "IGN_0007");
        for (const File& file : c.files)
            std::ofstream(dir.path() / "IGN_0007" / file.name, std::ios::binary) << file.bytes;

        const ProjectReading reading = ReadProjectSource(dir / c.open);
        if (*c.fragment == '\0') {
            ASSERT_TRUE(reading.has_value()) << reading.error();
            EXPECT_EQ(reading->choices.settings.Function2, OVERRUN_6000);
            EXPECT_EQ(reading->choices.curve2.m_nPreset, 7);
            continue;
        }
        EXPECT_FALSE(reading.has_value());
        EXPECT_EQ(reading.error().find("Не удалось загрузить настройки из «" + dir / c.named + "»: "), 0u)
            << reading.error();
        EXPECT_NE(reading.error().find(c.fragment), std::string::npos) << reading.error();
    }
}

// What is not a readable file is refused before anything is read.
TEST(ProjectReaderFiles, NotAFileOrFarTooLarge)
{
    const TempDir dir;
    fs::create_directories(dir.path() / "IGN_0001" / kSourceFileName);
    const ProjectReading folder = ReadProjectSource(dir / "IGN_0001");
    EXPECT_FALSE(folder.has_value());
    EXPECT_NE(folder.error().find("это не обычный файл"), std::string::npos) << folder.error();

    std::ofstream(dir / "big.asm").close();
    fs::resize_file(dir.path() / "big.asm", kProjectSourceSizeLimit + 1);
    const ProjectReading big = ReadProjectSource(dir / "big.asm");
    EXPECT_FALSE(big.has_value());
    EXPECT_NE(big.error().find("слишком велик"), std::string::npos) << big.error();
}

}  // namespace

// A source read back is compared with the whole source the wizard writes for
// its choices: every edit below the summary is named by its line, in the
// numbering of the file.
TEST_F(ProjectReaderRefusal, EditsBelowTheSummaryAreNamedByTheirLines)
{
    struct Case {
        const char* what;
        std::string from;  // the first line that changes, found in the source
        std::string to;
        std::size_t differing;  // how many lines then differ
        std::string shows;      // what the first difference shows
    };
    // The default curve's table: its 30th entry, the line after 29 others.
    const std::string table = "TableDefault;\r\n\r\n    addwf   PCL,F               ; Вычисляемый переход\r\n\r\n";
    const std::size_t tableAt = m_text.find(table) + table.size();
    std::size_t entryAt = tableAt;
    for (int entry = 0; entry < 29; ++entry)
        entryAt = m_text.find("\r\n", entryAt) + 2;
    const std::string entry = m_text.substr(entryAt, m_text.find("\r\n", entryAt) - entryAt);
    const Case cases[] = {
        {"a table entry", entry, "    retlw   .200", 1, "«    retlw   .200» вместо «" + entry + "»"},
        {"an instruction of the body", "    movlw   .239", "    movlw   .238", 1, "«    movlw   .238» вместо"},
        {"a comment of the body", "; отключение катушки - искра", "; искра", 1, "; искра» вместо"},
        {"a line added", "    bsf     pCOIL_N", "    nop\r\n    bsf     pCOIL_N", 1, "«    nop», а мастер"},
        {"two lines removed", "    movf    SparkTime,W\r\n    btfsc   STATUS,Z            ; момент искры не задан?\r\n",
         "", 2, "вместо «    movf    SparkTime,W»"},
        {"a build symbol", "#define MODUL_CONFIG_METAL", "#define MODUL_CONFIG_SPACE", 1, "MODUL_CONFIG_SPACE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = m_text;
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        const std::size_t line = static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
        text.replace(at, c.from.size(), c.to);

        const ProjectReading reading = ReadProjectChoices(ToCp1251(text));

        ASSERT_TRUE(reading.has_value()) << reading.error();
        const SourceMatch& match = reading->match;
        EXPECT_EQ(match.origin, SourceOrigin::kEditedByHand);
        EXPECT_EQ(match.differingLines, c.differing);
        ASSERT_FALSE(match.firstDifferences.empty());
        EXPECT_EQ(match.firstDifferences.front().line, line);
        const std::string shown = ShownDifference(match.firstDifferences.front());
        EXPECT_NE(shown.find(c.shows), std::string::npos) << shown;
    }
}

// Many lines changed: all are counted, the first few kept to be shown.
TEST_F(ProjectReaderRefusal, ManyEditsAreCountedAndTheFirstFewKept)
{
    std::string text = m_text;
    std::size_t changed = 0;
    const std::string zero = "retlw   .000 ", one = "retlw   .001 ";
    for (std::size_t at = text.find(zero); at != std::string::npos; at = text.find(zero, at)) {
        text.replace(at, zero.size(), one);
        ++changed;
    }
    ASSERT_GT(changed, kShownDifferences);
    const ProjectReading reading = ReadProjectChoices(ToCp1251(text));
    ASSERT_TRUE(reading.has_value()) << reading.error();
    EXPECT_EQ(reading->match.differingLines, changed);
    EXPECT_EQ(reading->match.firstDifferences.size(), kShownDifferences);
}

// A source an earlier version wrote (its tables and its firmware texts) is
// told apart from one edited by hand and named by its version; an edit to it
// is named against it. Each fixture was written by that version itself.
TEST(ProjectReaderEarlierVersion, ItsSourceIsKnownAndEditsToItAreNamed)
{
    const struct {
        const char* folder;
        FirmwareVersion version;
    } cases[] = {{"earlier_rule", FirmwareVersion::kFirst}, {"measured_count", FirmwareVersion::kMeasuredCount}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string fixture =
            ReadProjectFileBytes(fs::path(EARLIER_FIXTURES) / c.folder / kSourceFileName).value();
        const ProjectReading reading = ReadProjectChoices(fixture);
        ASSERT_TRUE(reading.has_value()) << reading.error();
        EXPECT_EQ(reading->match.origin, SourceOrigin::kEarlierVersion);
        EXPECT_EQ(reading->match.version, c.version);

        std::string edited = fixture;
        const std::string instruction = "    incf    SectorCnt,F";
        edited.replace(edited.find(instruction), instruction.size(), "    decf    SectorCnt,F");
        const ProjectReading editedReading = ReadProjectChoices(edited);
        ASSERT_TRUE(editedReading.has_value()) << editedReading.error();
        EXPECT_EQ(editedReading->match.origin, SourceOrigin::kEditedByHand);
        EXPECT_EQ(editedReading->match.version, c.version);
        EXPECT_EQ(editedReading->match.differingLines, 1u);
    }
}

// Earlier versions named a curve changed by hand after its preset alone; this
// one names it as the user's own. A source of each earlier version with such
// curves is still that version's, and the same choices written now read back
// as this version's. Each fixture was written by that version itself.
TEST(ProjectReaderEarlierVersion, CurvesChangedByHandLoadFromEveryVersionAndAreNamedOwnFromNowOn)
{
    ProjectChoices expected;
    expected.settings = {1, 0, ENGINE_STOP, WARMING_SPARK};
    expected.curveDefault = {1, {15, 27, 28, 24, 22, 20, 17, 0, 0}, {}};  // 1000 rpm moved
    expected.curve1 = {0, {9, 17, 20, 18, 0, 0, 0, 0, 0}, {}};            // 5000 rpm set to "нет"
    expected.curve2 = {2, g_PresetAngleIndex[2], {}};                     // the preset as it is
    const struct {
        const char* folder;
        FirmwareVersion version;
    } cases[] = {{"hand_changed_predicted_count", FirmwareVersion::kPredictedCount},
                 {"hand_changed_measured_count", FirmwareVersion::kMeasuredCount},
                 {"hand_changed_first", FirmwareVersion::kFirst}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string fixture =
            ReadProjectFileBytes(fs::path(EARLIER_FIXTURES) / c.folder / kSourceFileName).value();
        ASSERT_NE(fixture.find(ToCp1251("график по умолчанию - №2 ОППОЗИТ\r\n")), std::string::npos);
        const ProjectReading reading = ReadProjectChoices(fixture);
        ASSERT_TRUE(reading.has_value()) << reading.error();
        EXPECT_EQ(reading->match.origin, SourceOrigin::kEarlierVersion);
        EXPECT_EQ(reading->match.version, c.version);
        EXPECT_EQ(reading->choices.settings.McuType, expected.settings.McuType);
        ExpectSameCurve(reading->choices.curveDefault, expected.curveDefault, "default curve");
        ExpectSameCurve(reading->choices.curve1, expected.curve1, "curve 1");
        ExpectSameCurve(reading->choices.curve2, expected.curve2, "curve 2");

        // An edit below the summary is still named against that version.
        std::string edited = fixture;
        const std::string instruction = "    bsf     bOverflow";
        ASSERT_NE(edited.find(instruction), std::string::npos);
        edited.replace(edited.find(instruction), instruction.size(), "    bcf     bOverflow");
        const ProjectReading editedReading = ReadProjectChoices(edited);
        ASSERT_TRUE(editedReading.has_value()) << editedReading.error();
        EXPECT_EQ(editedReading->match.origin, SourceOrigin::kEditedByHand);
        EXPECT_EQ(editedReading->match.version, c.version);
        EXPECT_EQ(editedReading->match.differingLines, 1u);
    }

    // The same choices as this version writes them.
    ProjectChoices now = expected;
    for (CurveState* curve : {&now.curveDefault, &now.curve1, &now.curve2})
        curve->m_strTable = BuildTableText(curve->m_nAngleIndex);
    const std::string text =
        BuildIgnitionSource(now.settings, {&now.curveDefault, &now.curve1, &now.curve2}, Time(2026, 3, 14, 9, 30, 5))
            .text;
    for (const char* line : {"график по умолчанию - своя (от №2 ОППОЗИТ)\r\n", "график 1 - своя (от №1 ОППОЗИТ)\r\n",
                             "график 2 - №3 ОППОЗИТ\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    const ProjectReading reading = ReadProjectChoices(ToCp1251(text));
    ASSERT_TRUE(reading.has_value()) << reading.error();
    EXPECT_EQ(reading->match.origin, SourceOrigin::kThisVersion);
    ExpectSameCurve(reading->choices.curveDefault, expected.curveDefault, "default curve");
    ExpectSameCurve(reading->choices.curve1, expected.curve1, "curve 1");

    // No version names one changed curve as the user's own and another by its
    // preset alone.
    std::string mixed = text;
    const std::string own = "график 1 - своя (от №1 ОППОЗИТ)";
    mixed.replace(mixed.find(own), own.size(), "график 1 - №1 ОППОЗИТ");
    const ProjectReading refused = ReadProjectChoices(ToCp1251(mixed));
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().find("«;           график 1 - №1 ОППОЗИТ»"), std::string::npos) << refused.error();
}
