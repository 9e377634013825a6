#include "bench/core/command_line.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace bench {
namespace {

std::optional<int> Number(const std::string& text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

CommandLine Bad(std::string message)
{
    CommandLine line;
    line.mode = CommandLine::Mode::Bad;
    line.message = std::move(message);
    return line;
}

}  // namespace

const char* const kUsage =
    "Запуск: IgnitionBench [ПАПКА]\n"
    "        IgnitionBench --report ПАПКА [--cylinders 2|4|6|8] [--step ОБ/МИН]";

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    bool folderGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--report") {
            line.mode = CommandLine::Mode::Report;
        } else if (argument == "--cylinders" || argument == "--step") {
            if (!hasValue)
                return Bad("после " + argument + " нужно число");
            const auto value = Number(arguments[++i]);
            if (argument == "--cylinders") {
                if (!value ||
                    std::find(kCylinderChoices.begin(), kCylinderChoices.end(), *value) == kCylinderChoices.end())
                    return Bad("число цилиндров может быть 2, 4, 6 или 8, а не «" + arguments[i] + "»");
                line.settings.cylinders = *value;
            } else {
                const int span = LargestStep(line.settings);
                if (!value || *value < 1 || *value > span)
                    return Bad("шаг должен быть от 1 до " + std::to_string(span) + " об/мин, а не «" + arguments[i] +
                               "»");
                line.settings.stepRpm = *value;
            }
        } else if (argument.rfind("-", 0) == 0) {
            return Bad("неизвестный параметр " + argument);
        } else if (folderGiven) {
            return Bad("лишний параметр " + argument);
        } else {
            line.folder = argument;
            folderGiven = true;
        }
    }
    if (line.mode == CommandLine::Mode::Report && !folderGiven)
        return Bad("после --report нужна папка проекта");
    return line;
}

}  // namespace bench
