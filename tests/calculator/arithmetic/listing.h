#pragma once
// Reading the calculator's listing text back into its parts for checks.
#include <cstddef>
#include <string>
#include <vector>

// Splits at every CR LF; a text ending in CR LF gives an empty last piece.
inline std::vector<std::string> SplitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

inline std::string Header(int speed, int index)
{
    return "Частота " + std::to_string(speed) + " об/мин\r\nИндекс в таблице " + std::to_string(index) +
           "\r\n\r\nТаблица\t\tВремя до BMT\tУОЗ";
}

inline std::string OutOfRange(int speed)
{
    return "Частота " + std::to_string(speed) + " об/мин\r\nИндекс в таблице выходит за пределы";
}

constexpr std::size_t kHeaderLines = 4;

// The rows of a listing (the lines after the header).
inline std::vector<std::string> Rows(const std::string& text)
{
    std::vector<std::string> lines = SplitCrLf(text);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(kHeaderLines));
    return lines;
}
