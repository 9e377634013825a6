#include "project/source/project_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/cp1251.h"
#include "platform/format.h"
#include "platform/input_file.h"
#include "project/curves/curve_labels.h"
#include "project/curves/curve_name.h"
#include "project/source/settings_summary.h"
#include "project/source/source_writer.h"

namespace project {

namespace {

namespace fs = std::filesystem;

// Why a file is refused; empty while nothing is wrong.
using Fault = std::string;
using platform::Quoted;

platform::Unexpected Refusal(const std::string& fileName, const Fault& fault)
{
    return platform::Unexpected("Не удалось загрузить настройки из " + Quoted(fileName) + ": " + fault + ".");
}

std::vector<std::string_view> Split(std::string_view text, std::string_view separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(separator, at);
        parts.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos)
            return parts;
        at = end + separator.size();
    }
}

std::optional<int> IndexOf(std::span<const char* const> texts, std::string_view text)
{
    const auto found = std::find(texts.begin(), texts.end(), text);
    return found == texts.end() ? std::nullopt : std::optional<int>(static_cast<int>(found - texts.begin()));
}

// A summary line's title without its " - ", as the messages name the line.
std::string_view LineName(std::string_view title)
{
    return title.substr(0, title.rfind(" - "));
}

// The curves of the choices, in the order the summary lists them (its titles
// and roles).
constexpr std::array<CurveState ProjectChoices::*, 3> kChoiceCurves = {
    &ProjectChoices::curveDefault,
    &ProjectChoices::curve1,
    &ProjectChoices::curve2,
};
static_assert(kChoiceCurves.size() == kSummaryCurveRoles.size());

WizardCurves Roles(const ProjectChoices& choices)
{
    WizardCurves roles;
    for (std::size_t c = 0; c < kChoiceCurves.size(); ++c)
        roles.*kSummaryCurveRoles[c] = &(choices.*kChoiceCurves[c]);
    return roles;
}

// The choices named by a summary's lines, taken in the order the summary
// lists them. Only what the lines name is checked here; that the text is the
// summary's exact wording is checked afterwards, by writing it again.
class SummaryReader {
public:
    explicit SummaryReader(std::string_view summary) : m_lines(Split(summary, "\n")) {}

    Fault Read(ProjectChoices& choices)
    {
        WizardSettings& settings = choices.settings;
        if (Fault fault = Scalar(kSummaryMcuTitle, g_strMcuNames, settings.McuType); !fault.empty())
            return fault;
        if (Fault fault = Scalar(kSummaryModulatorTitle, g_strModulatorNames, settings.ModulatorType); !fault.empty())
            return fault;
        for (std::size_t c = 0; c < kChoiceCurves.size(); ++c)
            if (Fault fault = Curve(kSummaryCurveTitles[c], choices.*kChoiceCurves[c]); !fault.empty())
                return fault;
        if (Fault fault = Scalar(kSummaryFunctionTitles[0], g_strFunctionNames, settings.Function1); !fault.empty())
            return fault;
        if (Fault fault = Scalar(kSummaryFunctionTitles[1], g_strFunctionNames, settings.Function2); !fault.empty())
            return fault;
        // The functions page lets the same function through only as "none".
        if (!FunctionsAreDistinct(settings))
            return "функция " + Quoted(g_strFunctionNames[settings.Function1]) +
                   " выбрана для обоих выводов, FUNC1 и FUNC2, а мастер этого не допускает";
        return {};
    }

    // How the summary names its curves. This version names a curve changed
    // from its preset as the user's own; the earlier ones named every curve by
    // its preset. A summary that names none as the user's own is read as an
    // earlier one's: where no curve was changed the two are the same.
    CurveNaming Naming() const { return m_ownCurve ? CurveNaming::kOwnCurve : CurveNaming::kPresetOnly; }

private:
    // The rest of the next line that is not empty, when it begins with title.
    std::optional<std::string_view> Take(std::string_view title)
    {
        while (m_next < m_lines.size() && m_lines[m_next].empty())
            ++m_next;
        if (m_next == m_lines.size() || !m_lines[m_next].starts_with(title))
            return std::nullopt;
        return m_lines[m_next++].substr(title.size());
    }

    static Fault Missing(std::string_view title)
    {
        return "в сводке настроек нет строки " + Quoted(std::string(title) + "…");
    }

    Fault Scalar(std::string_view title, std::span<const char* const> names, std::int32_t& field)
    {
        const std::optional<std::string_view> value = Take(title);
        if (!value)
            return Missing(title);
        const std::optional<int> index = IndexOf(names, *value);
        if (!index)
            return "в строке " + Quoted(LineName(title)) +
                   (value->empty() ? " не указано значение" : " неизвестное значение " + Quoted(*value));
        field = *index;
        return {};
    }

    Fault Curve(std::string_view title, CurveState& curve)
    {
        const std::optional<std::string_view> curveName = Take(title);
        if (!curveName)
            return Missing(title);
        const NamedPreset named = PresetOfCurveName(*curveName);
        m_ownCurve = m_ownCurve || named.own;
        const std::string name(LineName(title));
        const std::optional<std::string_view> angles = Take(kSummaryAnglesTitle);
        if (!angles)
            return "в сводке настроек под строкой " + Quoted(name) + " нет строки углов";
        const std::vector<std::string_view> fields = Split(*angles, kSummaryAngleSeparator);
        if (fields.size() != kSpeedPointCount)
            return name + ": в строке углов должно быть " + std::to_string(kSpeedPointCount) + " значений, а их " +
                   std::to_string(fields.size());
        std::array<std::string_view, kSpeedPointCount> labels;
        std::copy(fields.begin(), fields.end(), labels.begin());

        const CurveFromLabels found = CurveFromSummaryLabels(named.presetName, labels);
        const auto rpm = [](int point) { return std::to_string(g_SpeedPoints[point].rpm) + " об/мин"; };
        switch (found.fault) {
        case CurveLabelFault::kUnknownPreset:
            return name + ": неизвестная предустановка " + Quoted(named.presetName);
        case CurveLabelFault::kUnknownOption:
            return name + ": на " + rpm(found.point) + " нет варианта " + Quoted(labels[found.point]);
        case CurveLabelFault::kOptionAfterNone:
            return name + ": на " + rpm(found.point) + " стоит " + Quoted(labels[found.point]) + " после " +
                   Quoted(labels[found.point - 1]) + " на " + rpm(found.point - 1) +
                   ", а мастер после «нет» ставит «нет» на всех более высоких оборотах";
        case CurveLabelFault::kNone:
            break;
        }
        curve.m_nPreset = found.preset;
        curve.m_nAngleIndex = found.angleIndex;
        return {};
    }

    std::vector<std::string_view> m_lines;
    std::size_t m_next = 0;
    bool m_ownCurve = false;
};

// The date line's label; the date follows it.
constexpr std::string_view kDateLabel = "; Дата: ";

// "dd.mm.yyyy, hh:mm:ss" and its line end at the start of text. Whether it is
// written exactly as the header writes it is checked by writing it again.
std::optional<std::tm> ParseDate(std::string_view text)
{
    constexpr std::array<std::string_view, 6> kAfter = {".", ".", ", ", ":", ":", "\r\n"};
    constexpr int kLargest = 9999;
    std::array<int, 6> field{};
    const char* at = text.data();
    const char* const end = at + text.size();
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto [next, error] = std::from_chars(at, end, field[i]);
        if (error != std::errc{} || field[i] < 0 || field[i] > kLargest ||
            !std::string_view(next, end - next).starts_with(kAfter[i]))
            return std::nullopt;
        at = next + kAfter[i].size();
    }
    std::tm date{};
    date.tm_mday = field[0];
    date.tm_mon = field[1] - 1;
    date.tm_year = field[2] - 1900;
    date.tm_hour = field[3];
    date.tm_min = field[4];
    date.tm_sec = field[5];
    return date;
}

// The first line, from `from` on, where text departs from `expected` (whole
// CR LF lines), named by its number in the file.
Fault Departure(std::string_view text, std::size_t from, std::string_view expected)
{
    const std::vector<std::string_view> found = Split(text.substr(from), "\r\n");
    const std::vector<std::string_view> wanted = Split(expected, "\r\n");
    const auto lineBefore = static_cast<std::size_t>(std::count(text.begin(), text.begin() + from, '\n'));
    for (std::size_t k = 0; k + 1 < wanted.size(); ++k)
        if (k >= found.size() || found[k] != wanted[k])
            return "строка " + std::to_string(lineBefore + k + 1) +
                   " не такая, какой мастер записывает сводку этих настроек: " +
                   Quoted(k < found.size() ? found[k] : "");
    return {};
}

// Each kind of line end in a text: CR LF, and LF or CR alone.
struct LineEnds {
    std::size_t crLf = 0;
    std::size_t lf = 0;
    std::size_t cr = 0;
};

LineEnds LineEndsOf(std::string_view text)
{
    LineEnds ends;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++ends.crLf, ++i;
        else if (text[i] == '\r')
            ++ends.cr;
        else if (text[i] == '\n')
            ++ends.lf;
    }
    return ends;
}

std::string WithCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        if (text[i] == '\r' || text[i] == '\n')
            out += "\r\n";
        else
            out += text[i];
    }
    return out;
}

// A source the wizard wrote and an editor saved again in UTF-8, behind a
// byte-order mark or with other line ends no longer opens with the wizard's
// lines, but does once that is undone: then what changed is named, so that
// the user can save it as it was. Nothing for any other file.
Fault ResavedForm(std::string_view bytes, std::string_view opening)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const bool mark = bytes.starts_with(kByteOrderMark);
    const std::string_view body = mark ? bytes.substr(kByteOrderMark.size()) : bytes;
    // The opening holds Cyrillic letters: as UTF-8 they are only read where
    // the bytes are well-formed UTF-8.
    const bool utf8 =
        WithCrLf(body.substr(0, platform::Utf8ErrorOffset(body).value_or(body.size()))).starts_with(opening);
    if (!utf8 && !WithCrLf(platform::Cp1251ToUtf8(body).bytes).starts_with(opening))
        return {};
    std::vector<std::string> changes;
    if (utf8)
        changes.push_back(mark ? "кодировка UTF-8 с меткой BOM вместо cp1251" : "кодировка UTF-8 вместо cp1251");
    else if (mark)
        changes.push_back("метка BOM в начале");
    const LineEnds ends = LineEndsOf(body);
    if (ends.crLf == 0 && ends.cr == 0)
        changes.push_back("концы строк LF вместо CR LF");
    else if (ends.crLf == 0 && ends.lf == 0)
        changes.push_back("концы строк CR вместо CR LF");
    else if (ends.lf > 0 || ends.cr > 0)
        changes.push_back("концы строк не везде CR LF");
    std::string named;
    for (const std::string& change : changes)
        named += (named.empty() ? "" : ", ") + change;
    return "файл пересохранён в другом виде (" + named +
           "), а мастер читает его только в том виде, в каком записал: cp1251 (Windows-1251) с концами строк CR LF";
}

Fault ReadChoices(std::string_view bytes, ProjectSource& source)
{
    ProjectChoices& choices = source.choices;
    if (bytes.empty())
        return "файл пуст";
    // cp1251 gives every byte a character, so the conversion cannot fail.
    const std::string text = platform::Cp1251ToUtf8(bytes).bytes;

    // Every source opens with the same lines: a rule, ";" and the file's name.
    constexpr int kOpeningLines = 3;
    const std::string blankHeader = SourceHeader(std::tm{});
    std::size_t openingSize = 0;
    for (int line = 0; line < kOpeningLines; ++line)
        openingSize = blankHeader.find("\r\n", openingSize) + 2;
    const std::string_view opening = std::string_view(blankHeader).substr(0, openingSize);
    if (opening.starts_with(text))
        return "файл обрывается в начале заголовка";
    if (!text.starts_with(opening)) {
        if (Fault fault = ResavedForm(bytes, opening); !fault.empty())
            return fault;
        return "это не исходный текст, созданный мастером: файл начинается не с его заголовка";
    }
    if (!text.ends_with("\n" + std::string(kSourceLastLine)))
        return "файл не заканчивается строкой «END»: он обрезан или изменён";
    // The rest of the header is exactly what the writer makes of its date.
    const std::size_t dateAt = text.find(kDateLabel);
    const std::optional<std::tm> date = dateAt == std::string::npos
                                            ? std::nullopt
                                            : ParseDate(std::string_view(text).substr(dateAt + kDateLabel.size()));
    const std::string header = date ? SourceHeader(*date) : std::string();
    if (!date || !text.starts_with(header))
        return "заголовок файла не такой, какой пишет мастер";

    // The summary's lines follow, each behind the comment indent; the last,
    // the indent alone, stands for the summary's final line end.
    std::string summary;
    for (std::size_t at = header.size(); std::string_view(text).substr(at).starts_with(kSummaryCommentIndent);) {
        const std::size_t end = text.find("\r\n", at);  // found: the file ends with a line end
        if (at != header.size())
            summary += '\n';
        const std::size_t from = at + kSummaryCommentIndent.size();
        summary.append(text, from, end - from);
        at = end + 2;
    }
    SummaryReader reader(summary);
    if (Fault fault = reader.Read(choices); !fault.empty())
        return fault;
    // Accepted only as the summary these choices give, word for word and
    // named the way it names them; this is what makes the reading the exact
    // inverse of the summary.
    if (Fault fault =
            Departure(text, header.size(),
                      SummaryComment(BuildSettingsSummary(choices.settings, Roles(choices), reader.Naming())));
        !fault.empty())
        return fault;
    source.match = MatchWithWizardSource(text, choices, *date);
    return {};
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The source in a project folder: the name spelt exactly, otherwise its one
// other spelling.
Fault FindSourceIn(const fs::path& folder, fs::path& source)
{
    std::vector<fs::path> spellings;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name == kSourceFileName) {
            source = it->path();
            return {};
        }
        if (SameIgnoringCase(name, kSourceFileName))
            spellings.push_back(it->path());
    }
    if (error)
        return "папку не удаётся прочитать";
    if (spellings.empty())
        return std::string("в папке нет файла ") + kSourceFileName;
    if (spellings.size() > 1) {
        std::sort(spellings.begin(), spellings.end());
        std::string names;
        for (const fs::path& path : spellings)
            names += (names.empty() ? "" : ", ") + Quoted(path.filename().string());
        return std::string("в папке несколько файлов с именем ") + kSourceFileName + " в разном написании (" + names +
               "), и неясно, который из них читать";
    }
    source = spellings.front();
    return {};
}

ProjectReading ReadSource(const std::string& folderOrFile)
{
    std::error_code error;
    const fs::path path(folderOrFile);
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found)
        return Refusal(folderOrFile, "такой папки или файла нет");
    if (error)
        return Refusal(folderOrFile, "нет доступа к папке или файлу");
    fs::path file = path;
    if (fs::is_directory(status))
        if (Fault fault = FindSourceIn(path, file); !fault.empty())
            return Refusal(folderOrFile, fault);
    const platform::Expected<std::string> bytes = ReadProjectFileBytes(file);
    if (!bytes)
        return Refusal(file.string(), bytes.error());
    return ReadProjectChoices(*bytes, file.string());
}

// What the boundary answers when reading itself failed, which only running out
// of memory can make it do.
ProjectReading Failure(const std::string& name) noexcept
{
    try {
        return Refusal(name, "не хватило памяти, чтобы прочитать файл");
    } catch (...) {
        return platform::Unexpected({});
    }
}

}  // namespace

platform::Expected<std::string> ReadProjectFileBytes(const std::filesystem::path& file)
{
    return platform::ReadSmallFile(file, kProjectSourceSizeLimit, "файл слишком велик для файла проекта мастера");
}

ProjectReading ReadProjectChoices(std::string_view sourceBytes, const std::string& fileName)
{
    try {
        ProjectSource source;
        source.file = fileName;
        if (Fault fault = ReadChoices(sourceBytes, source); !fault.empty())
            return Refusal(fileName, fault);
        return source;
    } catch (...) {
        return Failure(fileName);
    }
}

ProjectReading ReadProjectSource(const std::string& folderOrFile)
{
    try {
        return ReadSource(folderOrFile);
    } catch (...) {
        return Failure(folderOrFile);
    }
}

}  // namespace project
