#include "project/curves/curve_file.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

#include "platform/cp1251.h"
#include "platform/format.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/text_decoding.h"
#include "project/curves/angle_tables.h"
#include "project/curves/csv_fields.h"
#include "project/curves/nearest_options.h"
#include "project/curves/none_rule.h"

namespace project {

using platform::AtLine;
using platform::Quoted;
using platform::Unexpected;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kNone = "нет";
// How a file may spell "нет": a spreadsheet may capitalise a cell's first letter.
constexpr std::string_view kNoneSpellings[] = {"нет", "Нет", "НЕТ"};
// A curve's line is short; a longer one is something else.
constexpr std::size_t kLineLengthLimit = 200;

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

// The file's lines as UTF-8 text, or the first line that is not text.
platform::Expected<std::vector<std::string>> TextLines(std::string_view bytes)
{
    const platform::Expected<platform::DecodedText> text = platform::DecodeText(bytes);
    if (!text)
        return Unexpected(text.error());
    std::vector<std::string> lines;
    for (std::string_view line : Lines(text->utf8)) {
        if (platform::Cp1251Width(line).value_or(0) > kLineLengthLimit)
            return Unexpected(AtLine(static_cast<int>(lines.size()) + 1,
                                     platform::Format("строка длиннее %zu знаков", kLineLengthLimit)));
        lines.emplace_back(line);
    }
    return lines;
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
    if (std::from_chars(number.data(), number.data() + number.size(), degrees).ec == std::errc::result_out_of_range)
        degrees = std::numeric_limits<double>::infinity();  // refused as far beyond every option
    return AskedAngle{written, written.starts_with('-') ? -degrees : degrees};
}

// Why a point's line is not split as the file's other lines are.
std::string SeparatorFault(std::string_view line, const FieldSeparator* own, const FieldSeparator* file, int rpm)
{
    if (own)
        return platform::Format("поля разделены %s, а в других строках файла — %s", own->byName, file->byName);
    std::string why = Quoted(line) + " — нужны два поля, обороты и угол, а разделителя между ними нет";
    if (!file)
        return why + ": ни точки с запятой «;», ни табуляции, ни запятой «,»";
    return why + "; в других строках файла это " + file->name + ", например " + ExampleLine(*file, std::to_string(rpm));
}

// The angle that a point's line asks for, or what is wrong with the line.
platform::Expected<AskedAngle> PointAngle(int point, std::string_view line, const FieldSeparator* file, int number)
{
    const int rpm = g_SpeedPoints[point].rpm;
    const FieldSeparator* own = LineSeparator(line);
    if (!own || own != file)
        return Unexpected(AtLine(number, SeparatorFault(line, own, file, rpm)));
    const std::optional<std::vector<std::string>> split = SplitFields(line, own->character);
    if (!split)
        return Unexpected(AtLine(number, "кавычка не закрыта"));
    const std::vector<std::string>& fields = *split;
    if (fields.size() != 2) {
        std::string why = "нужны два поля, обороты и угол, например " + ExampleLine(*own, std::to_string(rpm)) +
                          platform::Format(", а их %zu", fields.size());
        if (own->character == ',' && fields.size() == 3)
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
    if (IsFarBeyondOptions(point, *angle->degrees)) {
        const auto [lowest, highest] = OptionSpan(point);
        return Unexpected(AtLine(
            number,
            platform::Format("угол %s далеко за пределами возможных на %d об/мин (от %s до %s): ближайший "
                             "из них берётся, только если до него не больше %g°",
                             Quoted(fields[1]).c_str(), rpm, lowest.c_str(), highest.c_str(), kFarthestBeyondOptions)));
    }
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
    const FieldSeparator* separator = FileSeparator(*lines);
    AskedCurve curve;
    bool headerRead = false;
    int point = 0;
    int lastLine = 0;  // the last line that is not blank
    for (std::size_t i = 0; i < lines->size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::string& line = (*lines)[i];
        if (IsBlankLine(line))
            continue;
        lastLine = number;
        if (!headerRead) {
            const std::optional<std::vector<std::string>> header =
                SplitFields(line, separator ? separator->character : kFieldSeparators[0].character);
            if (!header)
                return Unexpected(AtLine(number, "кавычка не закрыта"));
            if (WholeNumber(header->front()))
                return Unexpected(AtLine(number, "нет заголовка: первая строка файла — заголовок, например " +
                                                     Quoted(kCurveFileHeader) + ", а здесь уже точка кривой"));
            headerRead = true;
            continue;
        }
        if (point == kSpeedPointCount)
            return Unexpected(AtLine(number, "лишняя строка: в кривой девять точек, от 1000 до 10000 об/мин"));
        platform::Expected<AskedAngle> angle = PointAngle(point, line, separator, number);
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
