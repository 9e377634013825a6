#pragma once
// The advance angles the firmware can realise at each of the nine speed points
// of a curve, each paired with the spark value (timer counts from the shutter
// element's entry into the sensor) that realises it, and the eight presets.
//
// Option index i of a point is entry i of both of its arrays and, because the
// curve page fills its combo boxes in array order, also the combo item index.
// A value of 0 ("нет") means no timed spark: it fires at the element's exit.
#include <array>
#include <cstdint>
#include <span>

#include "project/curves/curve_state.h"

namespace project {

inline constexpr std::array<const char*, 50> g_strAngles1000 = {
    "-1.5", "-1.1", "-0.7", "-0.4", "0.0",  "0.4",  "0.7",  "1.1",  "1.5",  "2.2",  "2.5",  "3.3",  "3.6",
    "4.3",  "4.7",  "5.1",  "5.4",  "6.1",  "6.5",  "7.2",  "7.6",  "8.3",  "8.7",  "9.0",  "9.4",  "10.1",
    "10.5", "11.2", "11.6", "12.3", "12.7", "13.0", "13.7", "14.1", "14.5", "15.2", "15.5", "16.3", "16.6",
    "17.4", "17.7", "18.1", "18.4", "19.2", "19.5", "20.2", "20.6", "21.3", "21.7", "22.4",
};

inline constexpr std::array<std::uint8_t, 50> g_bySparkValues1000 = {
    166, 165, 164, 163, 162, 161, 160, 159, 158, 156, 155, 153, 152, 150, 149, 148, 147,
    145, 144, 142, 141, 139, 138, 137, 136, 134, 133, 131, 130, 128, 127, 126, 124, 123,
    122, 120, 119, 117, 116, 114, 113, 112, 111, 109, 108, 106, 105, 103, 102, 100,
};

inline constexpr std::array<const char*, 50> g_strAngles2000 = {
    "0.0",  "0.7",  "1.5",  "2.2",  "2.9",  "3.6",  "4.3",  "5.1",  "5.8",  "6.5",  "7.2",  "8.0",  "8.7",
    "9.4",  "10.1", "10.8", "11.6", "12.3", "13.0", "13.7", "14.5", "15.2", "15.9", "16.6", "17.4", "18.1",
    "18.8", "19.5", "20.2", "21.0", "21.7", "22.4", "23.1", "23.9", "24.6", "25.3", "26.0", "26.8", "27.5",
    "28.2", "28.9", "29.6", "30.4", "31.1", "31.8", "32.5", "33.3", "34.0", "34.7", "35.4",
};

inline constexpr std::array<std::uint8_t, 50> g_bySparkValues2000 = {
    79, 78, 77, 76, 75, 74, 73, 72, 71, 70, 69, 68, 67, 66, 65, 64, 63, 62, 61, 60, 59, 58, 57, 56, 55,
    54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30,
};

inline constexpr std::array<const char*, 40> g_strAngles3000 = {
    "0.0",  "1.1",  "2.2",  "3.3",  "4.4",  "5.5",  "6.5",  "7.6",  "8.7",  "9.8",  "10.9", "12.0", "13.1", "14.2",
    "15.3", "16.4", "17.5", "18.5", "19.6", "20.7", "21.8", "22.9", "24.0", "25.1", "26.2", "27.3", "28.4", "29.5",
    "30.5", "31.6", "32.7", "33.8", "34.9", "36.0", "37.1", "38.2", "39.3", "40.4", "41.5", "42.5",
};

inline constexpr std::array<std::uint8_t, 40> g_bySparkValues3000 = {
    51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32,
    31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12,
};

inline constexpr std::array<const char*, 34> g_strAngles4000 = {
    "0.0",  "1.5",  "2.9",  "4.4",  "5.9",  "7.3",  "8.8",  "10.2", "11.7", "13.2", "14.6", "16.1",
    "17.6", "19.0", "20.5", "22.0", "23.4", "24.9", "26.3", "27.8", "29.3", "30.7", "32.2", "33.7",
    "35.1", "36.6", "38.1", "39.5", "41.0", "42.4", "43.9", "45.4", "46.8", "48.3",
};

inline constexpr std::array<std::uint8_t, 34> g_bySparkValues4000 = {
    37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21,
    20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,
};

inline constexpr std::array<const char*, 29> g_strAngles5000 = {
    "нет",  "0.0",  "1.8",  "3.6",  "5.5",  "7.3",  "9.1",  "10.9", "12.7", "14.5",
    "16.4", "18.2", "20.0", "21.8", "23.6", "25.5", "27.3", "29.1", "30.9", "32.7",
    "34.5", "36.4", "38.2", "40.0", "41.8", "43.6", "45.5", "47.3", "49.1",
};

inline constexpr std::array<std::uint8_t, 29> g_bySparkValues5000 = {
    0, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2,
};

inline constexpr std::array<const char*, 25> g_strAngles6000 = {
    "нет",  "0.0",  "2.1",  "4.3",  "6.4",  "8.6",  "10.7", "12.9", "15.0", "17.1", "19.3", "21.4", "23.6",
    "25.7", "27.9", "30.0", "32.1", "34.3", "36.4", "38.6", "40.7", "42.9", "45.0", "47.1", "49.3",
};

inline constexpr std::array<std::uint8_t, 25> g_bySparkValues6000 = {
    0, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1,
};

inline constexpr std::array<const char*, 21> g_strAngles7000 = {
    "нет",  "0.0",  "2.5",  "5.0",  "7.5",  "10.0", "12.5", "15.0", "17.5", "20.0", "22.5",
    "25.0", "27.5", "30.0", "32.5", "35.0", "37.5", "40.0", "42.5", "45.0", "47.5",
};

inline constexpr std::array<std::uint8_t, 21> g_bySparkValues7000 = {
    0, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1,
};

inline constexpr std::array<const char*, 18> g_strAngles8000 = {
    "нет",  "0.0",  "2.9",  "5.7",  "8.6",  "11.4", "14.3", "17.1", "20.0",
    "22.9", "25.7", "28.6", "31.4", "34.3", "37.1", "40.0", "42.9", "45.7",
};

inline constexpr std::array<std::uint8_t, 18> g_bySparkValues8000 = {
    0, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1,
};

inline constexpr std::array<const char*, 14> g_strAngles10000 = {
    "нет", "0.0", "3.5", "7.1", "10.6", "14.1", "17.7", "21.2", "24.7", "28.2", "31.8", "35.3", "38.8", "42.4",
};

inline constexpr std::array<std::uint8_t, 14> g_bySparkValues10000 = {
    0, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1,
};

// One speed point of a curve: its speed and its option list.
struct SpeedPoint {
    int rpm;
    std::span<const char* const> labels;
    std::span<const std::uint8_t> values;
};

// The nine speed points in curve order, 1000 rpm first.
inline constexpr std::array<SpeedPoint, kSpeedPointCount> g_SpeedPoints = {{
    {1000, g_strAngles1000, g_bySparkValues1000},
    {2000, g_strAngles2000, g_bySparkValues2000},
    {3000, g_strAngles3000, g_bySparkValues3000},
    {4000, g_strAngles4000, g_bySparkValues4000},
    {5000, g_strAngles5000, g_bySparkValues5000},
    {6000, g_strAngles6000, g_bySparkValues6000},
    {7000, g_strAngles7000, g_bySparkValues7000},
    {8000, g_strAngles8000, g_bySparkValues8000},
    {10000, g_strAngles10000, g_bySparkValues10000},
}};

constexpr int kPresetCount = 8;

inline constexpr std::array<const char*, kPresetCount> g_strPresetNames = {
    "№1 ОППОЗИТ", "№2 ОППОЗИТ", "№3 ОППОЗИТ", "№4 УКТУС 2 (приближённо)",
    "№5 ПМ-302",  "№6 ИЖ",      "№7 ЯВА 350", "№8 ЯВА 638",
};

// Option indexes of each preset, in curve order (1000 rpm first).
inline constexpr std::array<std::array<int, kSpeedPointCount>, kPresetCount> g_PresetAngleIndex = {{
    {9, 17, 20, 18, 16, 14, 12, 0, 0},
    {11, 27, 28, 24, 22, 20, 17, 0, 0},
    {18, 39, 36, 30, 26, 22, 19, 0, 0},
    {23, 34, 23, 23, 24, 24, 0, 0, 0},
    {13, 16, 17, 17, 17, 15, 0, 0, 0},
    {20, 17, 14, 12, 11, 10, 9, 8, 7},
    {21, 32, 23, 19, 17, 15, 13, 12, 10},
    {25, 25, 21, 18, 16, 14, 12, 11, 9},
}};

}  // namespace project
