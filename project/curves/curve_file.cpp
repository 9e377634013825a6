#include "project/curves/curve_file.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/cp1251.h"
#include "platform/format.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "project/curves/angle_tables.h"
#include "project/curves/none_rule.h"

namespace project {

using platform::Unexpected;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Marks[] = {"\xFF\xFE", "\xFE\xFF"};
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kNone = "нет";
// How a file may spell "нет": a spreadsheet may capitalise a cell's first letter.
constexpr std::string_view kNoneSpellings[] = {"нет", "Нет", "НЕТ"};
// A curve's line is short; a longer one is something else.
constexpr std::size_t kLineLengthLimit = 200;

std::string Quoted(std::string_view text)
{
    return "«" + std::string(text) + "»";
}

std::string AtLine(int line, const std::string& what)
{
    return platform::Format("строка %d: ", line) + what;
}

// The lines of a text, ended by CR LF, LF or CR.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// The first control character of a UTF-8 text other than a tab (C0, DEL or
// C1, where cp1251's unassigned byte 0x98 also lands), if any.
std::optional<unsigned> FirstControl(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            return byte;
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F)
                return next;
        }
    }
    return std::nullopt;
}

// The file's lines as UTF-8 text, or the first line that is not text.
platform::Expected<std::vector<std::string>> TextLines(std::string_view bytes)
{
    for (std::string_view mark : kUtf16Marks)
        if (bytes.starts_with(mark))
            return Unexpected("файл в кодировке UTF-16, а кривая читается только в UTF-8 или cp1251");
    const bool marked = bytes.starts_with(kByteOrderMark);
    if (marked)
        bytes.remove_prefix(kByteOrderMark.size());
    const bool utf8 = marked || !platform::Utf8ErrorOffset(bytes);
    std::vector<std::string> lines;
    for (std::string_view line : Lines(bytes)) {
        const int number = static_cast<int>(lines.size()) + 1;
        if (utf8 && platform::Utf8ErrorOffset(line))
            return Unexpected(AtLine(number, "текст не в UTF-8, хотя файл помечен как UTF-8"));
        std::string text = utf8 ? std::string(line) : platform::Cp1251ToUtf8(line).bytes;
        if (const std::optional<unsigned> control = FirstControl(text))
            return Unexpected(
                AtLine(number, platform::Format("двоичные данные (знак с кодом %u), это не текст", *control)));
        if (platform::Cp1251Width(text).value_or(0) > kLineLengthLimit)
            return Unexpected(AtLine(number, platform::Format("строка длиннее %zu знаков", kLineLengthLimit)));
        lines.push_back(std::move(text));
    }
    return lines;
}

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The fields of a line split at `separator` where it stands outside double
// quotes, each trimmed and without its quotes ("" within quotes is a quote);
// nothing when a quote is left open.
std::optional<std::vector<std::string>> SplitOutsideQuotes(std::string_view line, char separator)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"')
            fields.back() += line[++i];
        else if (c == '"')
            quoted = !quoted;
        else if (c == separator && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    if (quoted)
        return std::nullopt;
    for (std::string& field : fields)
        field = Trimmed(field);
    return fields;
}

struct LineFields {
    std::vector<std::string> fields;  // at least one; no empty field at the end unless it is the only one
    char separator = ';';
};

// A line's fields: split at ';' when it has one outside quotes, else at ','.
std::optional<LineFields> FieldsOf(std::string_view line)
{
    LineFields split{{}, ';'};
    std::optional<std::vector<std::string>> fields = SplitOutsideQuotes(line, split.separator);
    if (fields && fields->size() == 1) {
        split.separator = ',';
        fields = SplitOutsideQuotes(line, split.separator);
    }
    if (!fields)
        return std::nullopt;
    while (fields->size() > 1 && fields->back().empty())
        fields->pop_back();
    split.fields = std::move(*fields);
    return split;
}

bool IsBlank(const LineFields& line)
{
    return line.fields.size() == 1 && line.fields.front().empty();
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A speed: digits only.
std::optional<int> WholeNumber(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || !std::ranges::all_of(text, IsDigit) || std::from_chars(text.data(), end, value).ptr != end)
        return std::nullopt;
    return value;
}

// An angle: an optional sign, digits, and digits after a decimal point or
// comma. Its text keeps the digits as written, with a decimal point.
std::optional<AskedAngle> AngleOf(std::string_view text)
{
    std::string written(text);
    std::ranges::replace(written, ',', '.');
    std::string_view number = written;
    if (number.starts_with('+') || number.starts_with('-'))
        number.remove_prefix(1);
    const std::size_t point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "0" : number.substr(point + 1);
    if (whole.empty() || fraction.empty() || !std::ranges::all_of(whole, IsDigit) ||
        !std::ranges::all_of(fraction, IsDigit))
        return std::nullopt;
    double degrees = 0.0;
    std::from_chars(number.data(), number.data() + number.size(), degrees);
    return AskedAngle{written, written.starts_with('-') ? -degrees : degrees};
}

// The angle that a point's line asks for, or what is wrong with the line.
platform::Expected<AskedAngle> PointAngle(int point, const LineFields& line, int number)
{
    const int rpm = g_SpeedPoints[point].rpm;
    const std::vector<std::string>& fields = line.fields;
    if (fields.size() != 2) {
        std::string why =
            platform::Format("нужны два поля, обороты и угол, например «%d;3,3», а их %zu", rpm, fields.size());
        if (line.separator == ',' && fields.size() == 3)
            why += "; где поля разделены запятыми, дробную часть угла отделяет точка (3.3) или угол стоит в кавычках";
        return Unexpected(AtLine(number, why));
    }
    const std::optional<int> speed = WholeNumber(fields[0]);
    if (!speed)
        return Unexpected(AtLine(number, Quoted(fields[0]) + " — не число оборотов"));
    if (*speed != rpm)
        return Unexpected(AtLine(number, platform::Format("здесь нужна точка %d об/мин, а стоит %d", rpm, *speed)));
    if (std::ranges::find(kNoneSpellings, fields[1]) != std::end(kNoneSpellings)) {
        if (!OffersNone(point))
            return Unexpected(AtLine(number, platform::Format("на %d об/мин «нет» не бывает, нужен угол", rpm)));
        return AskedAngle{std::string(kNone), std::nullopt};
    }
    std::optional<AskedAngle> angle = AngleOf(fields[1]);
    if (!angle)
        return Unexpected(
            AtLine(number, Quoted(fields[1]) + " — не угол: нужно число градусов, например 3,3, или «нет»"));
    return std::move(*angle);
}

}  // namespace

std::string CurveFileText(const std::array<int, kSpeedPointCount>& angleIndex)
{
    std::string text(kByteOrderMark);
    text.append(kCurveFileHeader).append(kLineEnd);
    for (int p = 0; p < kSpeedPointCount; ++p) {
        std::string angle = g_SpeedPoints[p].labels[angleIndex[p]];
        std::ranges::replace(angle, '.', ',');
        text.append(std::to_string(g_SpeedPoints[p].rpm)).append(";").append(angle).append(kLineEnd);
    }
    return text;
}

platform::Expected<AskedCurve> ParseCurveFile(std::string_view bytes)
{
    platform::Expected<std::vector<std::string>> lines = TextLines(bytes);
    if (!lines)
        return Unexpected(lines.error());
    AskedCurve curve;
    bool headerRead = false;
    int point = 0;
    int lastLine = 0;  // the last line that is not blank
    for (std::size_t i = 0; i < lines->size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::optional<LineFields> line = FieldsOf((*lines)[i]);
        if (!line)
            return Unexpected(AtLine(number, "кавычка не закрыта"));
        if (IsBlank(*line))
            continue;
        lastLine = number;
        if (!headerRead) {
            if (WholeNumber(line->fields.front()))
                return Unexpected(AtLine(number, "нет заголовка: первая строка файла — заголовок, например " +
                                                     Quoted(kCurveFileHeader) + ", а здесь уже точка кривой"));
            headerRead = true;
            continue;
        }
        if (point == kSpeedPointCount)
            return Unexpected(AtLine(number, "лишняя строка: в кривой девять точек, от 1000 до 10000 об/мин"));
        platform::Expected<AskedAngle> angle = PointAngle(point, *line, number);
        if (!angle)
            return Unexpected(angle.error());
        curve[point++] = std::move(*angle);
    }
    if (!headerRead)
        return Unexpected("файл пуст");
    if (point < kSpeedPointCount)
        return Unexpected(platform::Format("файл кончается на строке %d, а строки для %d об/мин в нём нет", lastLine,
                                           g_SpeedPoints[point].rpm));
    return curve;
}

platform::Expected<void> WriteCurveFile(const std::string& path, const std::array<int, kSpeedPointCount>& angleIndex)
{
    if (const platform::Expected<void> written = platform::ReplaceFile(path, CurveFileText(angleIndex)); !written)
        return Unexpected("Не удалось сохранить кривую в " + Quoted(path) + ": " + written.error() + ".");
    return {};
}

platform::Expected<AskedCurve> ReadCurveFile(const std::string& path)
{
    const auto refusal = [&path](const std::string& why) {
        return Unexpected("Не удалось загрузить кривую из " + Quoted(path) + ": " + why + ".");
    };
    const platform::Expected<std::string> bytes =
        platform::ReadSmallFile(path, kCurveFileSizeLimit, "файл слишком велик для кривой");
    if (!bytes)
        return refusal(bytes.error());
    platform::Expected<AskedCurve> curve = ParseCurveFile(*bytes);
    if (!curve)
        return refusal(curve.error());
    return curve;
}

}  // namespace project
