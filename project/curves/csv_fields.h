#pragma once
// The fields of a CSV line as spreadsheets save them: split at ';', a tab
// or ',' where it stands outside double quotes ("" inside quotes is a
// quote), each field trimmed and without its quotes.
//
// A line's own separator is the first of ';', tab, ',' that stands in it
// outside quotes, since ';' and a tab never stand inside a number and ','
// may be a decimal comma. A tab counts only between two fields' texts: one
// beside another separator or at an end of the line is a space. A comma
// between two digits counts only after a field that is a whole number, as a
// speed is: in "3000 30,5" it is a decimal comma. A file's
// separator is the one most of its lines are split by, the first of the
// three on a tie.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace project {

struct FieldSeparator {
    char character;
    const char* name;    // as a message names it: "точка с запятой «;»"
    const char* byName;  // "разделены ...": "точкой с запятой «;»"
    const char* shown;   // between two fields in an example: ";", "», табуляция, «"
    const char* angle;   // an angle as it stands in such a line: "3,3", "3.3"
};

// In the order a line's own separator is chosen.
// clang-format off
inline constexpr FieldSeparator kFieldSeparators[] = {
    {';',  "точка с запятой «;»", "точкой с запятой «;»", ";",              "3,3"},
    {'\t', "табуляция",           "табуляцией",           "», табуляция, «", "3,3"},
    {',',  "запятая «,»",         "запятой «,»",          ",",              "3.3"},
};
// clang-format on

// A line of two fields with this separator, in quotes: "«1000;3,3»".
std::string ExampleLine(const FieldSeparator& separator, const std::string& first);

// The line's own separator; nothing when none stands in it outside quotes.
const FieldSeparator* LineSeparator(std::string_view line);

// The separator of the most lines; nothing when no line has one.
const FieldSeparator* FileSeparator(const std::vector<std::string>& lines);

// The fields of a line split at `separator`, trimmed of spaces (and of tabs
// unless they separate), the empty ones at the end dropped (one field is
// left); nothing when a quote is left open.
std::optional<std::vector<std::string>> SplitFields(std::string_view line, char separator);

// A line of nothing but separators, spaces and quotes: a spreadsheet's empty row.
bool IsBlankLine(std::string_view line);

}  // namespace project
