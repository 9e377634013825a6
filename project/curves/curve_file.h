#pragma once
// A curve as a small CSV file that a spreadsheet opens: a header line, then
// one line per speed point with its speed in rpm and the angle in degrees as
// the curve page shows it, or "нет".
//
// Written so that a spreadsheet set up for Russian opens it right on a double
// click: UTF-8 with a byte order mark, ';' between the fields, a decimal
// comma, CR LF line ends:
//
//     об/мин;УОЗ в градусах
//     1000;3,3
//     ...
//     10000;нет
//
// Read as spreadsheets save it back:
// - in UTF-8 with or without the mark, UTF-16 LE or BE with or without it,
//   or cp1251; how each is told, and why a file that is almost UTF-8 is
//   refused rather than read as cp1251, is in platform/text_decoding.h;
// - CR LF, LF or CR line ends; a line of nothing but separators, spaces and
//   quotes is skipped wherever it stands;
// - ';', a tab or ',' between the fields, the same in every line (see
//   csv_fields.h for how a line's and the file's separator are told); where
//   commas separate them, an angle takes a decimal point (1000,3.3) or
//   stands in quotes (1000,"3,3"); a field may stand in double quotes, ""
//   inside them being a quote;
// - either decimal separator in an angle; "нет" in small or capital letters;
// - spaces around a field and empty fields at the end of a line are ignored.
// The first line is the header, whatever it says, but it must not be a
// speed point's line. An angle far beyond every option of its point (see
// nearest_options.h) is refused; a nearer one is taken as its nearest
// option later. A file is taken whole or refused with the first line that
// is wrong.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/expected.h"
#include "project/curves/curve_state.h"

namespace project {

// The header that the program writes.
inline constexpr std::string_view kCurveFileHeader = "об/мин;УОЗ в градусах";

// Files larger than this are refused unread: a curve takes some 150 bytes.
inline constexpr std::size_t kCurveFileSizeLimit = 64 * 1024;

// The angle a file asks for at one speed point.
struct AskedAngle {
    std::string text;               // as written, with a decimal point: "3.35"; "нет" for none
    std::optional<double> degrees;  // empty for "нет"

    bool operator==(const AskedAngle&) const = default;
};
using AskedCurve = std::array<AskedAngle, kSpeedPointCount>;

// The bytes of the file for a curve given by its option indexes (1000 rpm first).
std::string CurveFileText(const std::array<int, kSpeedPointCount>& angleIndex);

// The curve that a file's bytes ask for, or what is wrong with them, naming
// the line. "нет" is taken only at a point that offers it.
platform::Expected<AskedCurve> ParseCurveFile(std::string_view bytes);

// Writes the curve's file at path, replacing any file there.
platform::Expected<void> WriteCurveFile(const std::string& path, const std::array<int, kSpeedPointCount>& angleIndex);

// Reads a curve's file, opened once and never waited on (a pipe or a
// device at the path is refused); a refusal's message names the file and
// what is wrong.
platform::Expected<AskedCurve> ReadCurveFile(const std::string& path);

}  // namespace project
