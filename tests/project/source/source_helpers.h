#pragma once
// What the tests of the source writer and its reader both need: a moment to
// write into the header, and UTF-8 text as the cp1251 bytes of a file.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/cp1251.h"

inline std::tm Time(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

inline std::string ToCp1251(const std::string& utf8)
{
    const platform::Cp1251Result converted = platform::Utf8ToCp1251(utf8);
    EXPECT_TRUE(converted.ok) << "at byte " << converted.errorOffset;
    return converted.bytes;
}
