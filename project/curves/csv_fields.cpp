#include "project/curves/csv_fields.h"

#include <algorithm>
#include <array>

namespace project {

namespace {

constexpr std::string_view kSpaces = " \t";
constexpr std::string_view kOtherSeparators = ";,";

// Whether the tab at `i` stands between two fields' texts rather than
// beside another separator or at an end of the line.
bool TabSeparates(std::string_view line, std::size_t i)
{
    const std::size_t before = line.substr(0, i).find_last_not_of(kSpaces);
    const std::size_t after = line.find_first_not_of(kSpaces, i);
    return before != std::string_view::npos && after != std::string_view::npos &&
           kOtherSeparators.find(line[before]) == std::string_view::npos &&
           kOtherSeparators.find(line[after]) == std::string_view::npos;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether the comma at `i` separates rather than being a decimal comma: one
// between two digits is a decimal comma unless the field before it is a
// whole number, as a speed is.
bool CommaSeparates(std::string_view line, std::size_t i)
{
    if (i == 0 || i + 1 >= line.size() || !IsDigit(line[i - 1]) || !IsDigit(line[i + 1]))
        return true;
    const std::optional<std::vector<std::string>> fields = SplitFields(line, ',');
    return fields && !fields->front().empty() && std::ranges::all_of(fields->front(), IsDigit);
}

// Whether `c` at `i` separates fields, if it is a separator.
bool Separates(std::string_view line, std::size_t i)
{
    switch (line[i]) {
    case '\t':
        return TabSeparates(line, i);
    case ',':
        return CommaSeparates(line, i);
    default:
        return true;
    }
}

std::string_view Trimmed(std::string_view text, std::string_view spaces)
{
    const std::size_t first = text.find_first_not_of(spaces);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(spaces) - first + 1);
}

}  // namespace

std::string ExampleLine(const FieldSeparator& separator, const std::string& first)
{
    return "«" + first + separator.shown + separator.angle + "»";
}

const FieldSeparator* LineSeparator(std::string_view line)
{
    std::array<bool, std::size(kFieldSeparators)> present{};
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;  // a doubled quote toggles twice
        if (quoted)
            continue;
        for (std::size_t s = 0; s < present.size(); ++s)
            if (line[i] == kFieldSeparators[s].character && Separates(line, i))
                present[s] = true;
    }
    const auto first = std::ranges::find(present, true);
    return first == present.end() ? nullptr : &kFieldSeparators[first - present.begin()];
}

const FieldSeparator* FileSeparator(const std::vector<std::string>& lines)
{
    std::array<int, std::size(kFieldSeparators)> votes{};
    for (const std::string& line : lines)
        if (const FieldSeparator* separator = LineSeparator(line))
            ++votes[separator - kFieldSeparators];
    const auto most = std::ranges::max_element(votes);  // the first of equals
    return *most == 0 ? nullptr : &kFieldSeparators[most - votes.begin()];
}

std::optional<std::vector<std::string>> SplitFields(std::string_view line, char separator)
{
    const std::string_view spaces = separator == '\t' ? " " : kSpaces;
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
        field = Trimmed(field, spaces);
    while (fields.size() > 1 && fields.back().empty())
        fields.pop_back();
    return fields;
}

bool IsBlankLine(std::string_view line)
{
    return line.find_first_not_of(" \t;,\"") == std::string_view::npos;
}

}  // namespace project
