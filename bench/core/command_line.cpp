#include "bench/core/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/format.h"

using namespace project;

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

// A decimal within [0, largest], or what is wrong with the text.
std::optional<double> Within(const std::string& text, double largest)
{
    const std::optional<double> value = DecimalNumber(text);
    return value && *value >= 0 && *value <= largest ? value : std::nullopt;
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
    "Запуск: IgnitionBench [ПАПКА] [ПАРАМЕТРЫ]\n"
    "        IgnitionBench --report ПАПКА [ПАРАМЕТРЫ]\n"
    "Параметры: --cylinders 2|4|6|8  --step ОБ/МИН  --tolerance ГРАДУСЫ (допуск от метки, 2)\n"
    "           --sensor-delay МКС (собственная задержка датчика, 0)";

std::optional<double> DecimalNumber(const std::string& text)
{
    std::string point = text;
    std::replace(point.begin(), point.end(), ',', '.');
    double value = 0;
    const auto [end, error] = std::from_chars(point.data(), point.data() + point.size(), value);
    if (point.empty() || error != std::errc() || end != point.data() + point.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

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
        } else if (argument == "--tolerance" || argument == "--sensor-delay") {
            if (!hasValue)
                return Bad("после " + argument + " нужно число");
            const bool tolerance = argument == "--tolerance";
            const double largest = tolerance ? kLargestToleranceDegrees : kLargestSensorDelayUs;
            const std::optional<double> value = Within(arguments[++i], largest);
            if (!value)
                return Bad(platform::Format(tolerance ? "допуск должен быть от 0 до %.0f°, а не «%s»"
                                                      : "задержка датчика должна быть от 0 до %.0f мкс, а не «%s»",
                                            largest, arguments[i].c_str()));
            (tolerance ? line.toleranceDegrees : line.settings.sensorDelayUs) = *value;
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
