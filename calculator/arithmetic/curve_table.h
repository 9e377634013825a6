#pragma once
// The firmware's timing table built from the points of an advance curve, and
// its text as assembler lines.
#include <array>
#include <cstdint>
#include <span>
#include <string>

constexpr int kCurveTableSize = 240;

// Entry k is the table value for index k. Entries are 32-bit: the points'
// values exceed 255 for short quanta, and the interpolation needs them whole.
using CurveTable = std::array<std::int32_t, kCurveTableSize>;

// One chosen point of the curve: the index at a speed and the table value there.
struct CurvePoint {
    std::int32_t index = 0;
    std::int32_t value = 0;
};

// Interpolates the table from points given in the order of rising speed
// (falling index): from (239, 239) down to the first point, between
// consecutive points, and from the last point down to (0, 0); entry 239 is 0.
// Points beyond index 239 keep their true index for the interpolation; only
// entries 0 to 239 are ever written. Points taken from the options of
// MakeStepOptions give entries between 0 and their own index.
CurveTable BuildCurveTable(std::span<const CurvePoint> points);

// 240 lines "retlw\t.<value>\t\t; <index>", index 0 first, each ending in CR LF.
std::string FormatCurveTable(const CurveTable& table);
