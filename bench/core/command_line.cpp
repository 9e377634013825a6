#include "bench/core/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string_view>

#include "platform/format.h"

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

// A name the report may give its files inside the project folder: a plain
// file name of letters, digits, '-', '_' and '.', not starting with a dot.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name.size() <= 64 && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return std::isalnum(byte) || c == '-' || c == '_' || c == '.' || byte >= 0x80;
           });
}

// Applies an option's value to the command line; returns what is wrong with
// it, or nothing.
using ValueRule = std::function<std::string(const std::string& value, CommandLine& line)>;

struct OptionRow {
    const char* name;
    ValueRule rule;  // empty for an option without a value
    std::function<void(CommandLine&)> flag;
};

const std::vector<OptionRow>& Options()
{
    static const std::vector<OptionRow> kOptions = {
        {"--report", nullptr, [](CommandLine& line) { line.mode = CommandLine::Mode::Report; }},
        {"--help", nullptr, [](CommandLine& line) { line.mode = CommandLine::Mode::Help; }},
        {"--csv-c", nullptr, [](CommandLine& line) { line.csvForm = CsvForm::C; }},
        {"--cylinders",
         [](const std::string& value, CommandLine& line) -> std::string {
             const auto cylinders = Number(value);
             if (!cylinders ||
                 std::find(kCylinderChoices.begin(), kCylinderChoices.end(), *cylinders) == kCylinderChoices.end())
                 return "число цилиндров может быть 1, 2, 3, 4, 6 или 8, а не «" + value + "»";
             line.settings.sweep.engine.cylinders = *cylinders;
             return {};
         },
         nullptr},
        {"--strokes",
         [](const std::string& value, CommandLine& line) -> std::string {
             const auto strokes = Number(value);
             if (!strokes || std::find(kStrokeChoices.begin(), kStrokeChoices.end(), *strokes) == kStrokeChoices.end())
                 return "двигатель двухтактный (2) или четырёхтактный (4), а не «" + value + "»";
             line.settings.sweep.engine.strokes = *strokes;
             return {};
         },
         nullptr},
        {"--step",
         [](const std::string& value, CommandLine& line) -> std::string {
             const auto step = Number(value);
             const int span = LargestStep(line.settings.sweep);
             if (!step || *step < 1 || *step > span)
                 return "шаг должен быть от 1 до " + std::to_string(span) + " об/мин, а не «" + value + "»";
             line.settings.sweep.stepRpm = *step;
             return {};
         },
         nullptr},
        {"--tolerance",
         [](const std::string& value, CommandLine& line) -> std::string {
             const std::optional<double> tolerance = DecimalWithin(value, kLargestToleranceDegrees);
             if (!tolerance)
                 return platform::Format("допуск должен быть от 0 до %.0f°, а не «%s»", kLargestToleranceDegrees,
                                         value.c_str());
             line.settings.tolerances.degrees = *tolerance;
             return {};
         },
         nullptr},
        {"--transient-tolerance",
         [](const std::string& value, CommandLine& line) -> std::string {
             const std::optional<double> tolerance = DecimalWithin(value, kLargestToleranceDegrees);
             if (!tolerance)
                 return platform::Format("допуск при изменении оборотов должен быть от 0 до %.0f°, а не «%s»",
                                         kLargestToleranceDegrees, value.c_str());
             line.settings.tolerances.transientDegrees = *tolerance;
             return {};
         },
         nullptr},
        {"--jitter",
         [](const std::string& value, CommandLine& line) -> std::string {
             const std::optional<double> jitter = DecimalWithin(value, kLargestJitterPercent);
             if (!jitter)
                 return platform::Format("неравномерность должна быть от 0 до %.0f %%, а не «%s»",
                                         kLargestJitterPercent, value.c_str());
             line.settings.sweep.transients.jitterPercent = *jitter;
             return {};
         },
         nullptr},
        {"--ramp",
         [](const std::string& value, CommandLine& line) -> std::string {
             const std::optional<SpeedRamp> ramp = ParseRamp(value);
             if (!ramp)
                 return platform::Format(
                     "изменение оборотов задаётся как ОТ-ДО@СКОРОСТЬ в об/мин и об/мин/с, обороты от %i до %i, "
                     "скорость от %.0f до %.0f, например 4000-2000@15000, а не «%s»",
                     kRampLowestRpm, kRampHighestRpm, kRampSlowestRate, kRampFastestRate, value.c_str());
             line.settings.sweep.transients.userRamps.push_back(*ramp);
             return {};
         },
         nullptr},
        {"--sensor-delay",
         [](const std::string& value, CommandLine& line) -> std::string {
             const std::optional<double> delay = DecimalWithin(value, kLargestSensorDelayUs);
             if (!delay)
                 return platform::Format("задержка датчика должна быть от 0 до %.0f мкс, а не «%s»",
                                         kLargestSensorDelayUs, value.c_str());
             line.settings.sweep.sensorDelayUs = *delay;
             return {};
         },
         nullptr},
        {"--compare",
         [](const std::string& value, CommandLine& line) -> std::string {
             line.compare = value;
             return {};
         },
         nullptr},
        {"--sheet",
         [](const std::string& value, CommandLine& line) -> std::string {
             if (std::filesystem::path(value).extension() != ".pdf")
                 return "лист проверки записывается в файл PDF (ИМЯ.pdf), а не «" + value + "»";
             line.sheet = value;
             return {};
         },
         nullptr},
        {"--output-prefix",
         [](const std::string& value, CommandLine& line) -> std::string {
             if (!IsPlainName(value))
                 return "имя файлов отчёта — простое имя из букв, цифр, «-», «_» и «.», а не «" + value + "»";
             line.outputPrefix = value;
             return {};
         },
         nullptr},
    };
    return kOptions;
}

// Each use of it adds one more ramp.
constexpr std::string_view kRepeatableOption = "--ramp";

CommandLine Bad(std::string message)
{
    CommandLine line;
    line.mode = CommandLine::Mode::Bad;
    line.message = std::move(message);
    return line;
}

}  // namespace

const char* const kUsage =
    "Запуск: IgnitionBench [ПАПКА] [ПАРАМЕТРЫ]        окно стенда\n"
    "        IgnitionBench --report ПАПКА [ПАРАМЕТРЫ]  отчёт без окна\n"
    "        IgnitionBench --help                      эта справка\n"
    "Параметры:\n"
    "  --strokes 2|4             тактность двигателя (4)\n"
    "  --cylinders 1|2|3|4|6|8   число цилиндров (4)\n"
    "  --step ОБ/МИН             шаг развёртки (100)\n"
    "  --tolerance ГРАДУСЫ       допуск УОЗ от метки в точках кривых (2)\n"
    "  --transient-tolerance ГРАДУСЫ\n"
    "                            допуск опережения сверх установившегося при изменении оборотов (4)\n"
    "  --jitter ПРОЦЕНТЫ         неравномерность вращения от прохода к проходу в точках кривых (1)\n"
    "  --ramp ОТ-ДО@ОБ/МИН/С     ещё одно изменение оборотов, например 4000-2000@15000 (можно повторять)\n"
    "  --sensor-delay МКС        собственная задержка датчика (0)\n"
    "  --compare ПАПКА           второй проект рядом с первым\n"
    "Только для отчёта:\n"
    "  --sheet ФАЙЛ.pdf          лист проверки стробоскопом\n"
    "  --csv-c                   таблица CSV с запятой и десятичной точкой\n"
    "  --output-prefix ИМЯ       имя файлов отчёта вместо BENCH\n"
    "Код выхода отчёта: 0 — прошивка выполняет кривые, 1 — нет, 2 — неверный запуск или папка.";

std::optional<SpeedRamp> ParseRamp(const std::string& text)
{
    const std::size_t dash = text.find('-', 1), at = text.find('@');
    if (dash == std::string::npos || at == std::string::npos || at < dash)
        return std::nullopt;
    const auto from = Number(text.substr(0, dash)), to = Number(text.substr(dash + 1, at - dash - 1));
    const bool plus = at + 1 < text.size() && text[at + 1] == '+';
    const std::optional<double> rate = DecimalNumber(text.substr(at + (plus ? 2 : 1)));
    auto speed = [](const std::optional<int>& rpm) { return rpm && *rpm >= kRampLowestRpm && *rpm <= kRampHighestRpm; };
    if (!speed(from) || !speed(to) || *from == *to || !rate)
        return std::nullopt;
    // The rate's sign, if given, must go the ramp's way.
    const bool slowing = *to < *from;
    if ((*rate < 0 && !slowing) || (plus && slowing))
        return std::nullopt;
    const double magnitude = std::abs(*rate);
    if (magnitude < kRampSlowestRate || magnitude > kRampFastestRate)
        return std::nullopt;
    return SpeedRamp{static_cast<double>(*from), static_cast<double>(*to), slowing ? -magnitude : magnitude, 0};
}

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
    std::set<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto option = std::find_if(Options().begin(), Options().end(),
                                         [&](const OptionRow& row) { return argument == row.name; });
        if (option != Options().end()) {
            // A second value would silently win over the first one.
            if (!given.insert(argument).second && argument != kRepeatableOption)
                return Bad(argument + " задан дважды");
            if (option->flag) {
                option->flag(line);
                continue;
            }
            if (i + 1 >= arguments.size())
                return Bad("после " + argument + " нужно значение");
            if (arguments[i + 1].empty())
                return Bad("у " + argument + " пустое значение");
            if (std::string fault = option->rule(arguments[++i], line); !fault.empty())
                return Bad(fault);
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
    const bool reportOnly =
        !line.sheet.empty() || line.csvForm != CsvForm::Russian || line.outputPrefix != CommandLine().outputPrefix;
    if (line.mode == CommandLine::Mode::Window && reportOnly)
        return Bad("--sheet, --csv-c и --output-prefix действуют только с --report");
    return line;
}

std::optional<double> DecimalWithin(const std::string& text, double largest)
{
    const std::optional<double> value = DecimalNumber(text);
    if (!value || *value < 0 || *value > largest)
        return std::nullopt;
    // "-0" is zero, not a negative zero that prints as "-0.0".
    return *value + 0.0;
}

}  // namespace bench
