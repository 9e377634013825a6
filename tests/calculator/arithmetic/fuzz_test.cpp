// Seeded random inputs through the parser, the three calculations, the table
// builder and the wizard run. Under the sanitizers any overflow, bad float
// conversion or out-of-bounds access stops the run; the checks here are on
// the shape of every output.
#include <gtest/gtest.h>

#include <random>

#include "calculator/arithmetic/calculation.h"
#include "calculator/arithmetic/timing.h"
#include "tests/calculator/arithmetic/curve_examples.h"
#include "tests/calculator/arithmetic/listing.h"

namespace {

constexpr unsigned kSeed = 20240611;

class Random {
public:
    explicit Random(unsigned seed) : m_engine(seed) {}

    std::uint32_t Below(std::uint32_t bound)
    {
        return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(m_engine);
    }
    bool OneIn(std::uint32_t n) { return Below(n) == 0; }

    // Small values, values near the edges of the checks and of 32 bits, or any.
    std::uint32_t Number()
    {
        static constexpr std::uint32_t kEdges[] = {0,   1,   30,    45,    50,          51,          52,
                                                   60,  199, 200,   239,   240,         360,         361,
                                                   909, 910, 10000, 10001, 2147483647u, 2147483648u, 4294967295u};
        switch (Below(4)) {
        case 0:
            return Below(400);
        case 1:
            return kEdges[Below(std::size(kEdges))];
        case 2:
            return Below(20000);
        default:
            return static_cast<std::uint32_t>(m_engine());
        }
    }

    std::int32_t Signed()
    {
        const std::uint32_t n = Number();
        return static_cast<std::int32_t>(OneIn(2) ? n : 0u - n);
    }

    // Field text: mostly number-like, with blanks, signs, long digit runs,
    // letters and non-ASCII bytes mixed in.
    std::string Text()
    {
        static constexpr const char* kPieces[] = {" ",           "\t",         "+",    "-",   "0",   "7",
                                                  "30",          "60",         "239",  "240", "abc", "\xD0\xA7",
                                                  "99999999999", "2147483648", "\r\n", ".",   ""};
        std::string text;
        if (OneIn(2))
            text = std::to_string(static_cast<std::int64_t>(Signed()));
        for (std::uint32_t n = Below(4); n > 0; --n)
            text += kPieces[Below(std::size(kPieces))];
        return text;
    }

private:
    std::mt19937 m_engine;
};

bool IsInteger(std::string_view text)
{
    if (!text.empty() && text[0] == '-')
        text.remove_prefix(1);
    return !text.empty() && text.size() <= 11 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsTwoDecimals(std::string_view text)
{
    const std::size_t point = text.find('.');
    return point != std::string_view::npos && IsInteger(text.substr(0, point)) && text.size() == point + 3 &&
           text.find_first_not_of("0123456789", point + 1) == std::string_view::npos;
}

// Header with any speed and the given index, then rows "value\t\ttime\t\tangle"
// with values 1 to 239 falling from row to row, no line break at the end.
void CheckListing(const std::string& text, std::int64_t index)
{
    const std::vector<std::string> lines = SplitCrLf(text);
    ASSERT_GE(lines.size(), kHeaderLines) << text;
    const std::string speedStart = "Частота ";
    const std::string speedEnd = " об/мин";
    ASSERT_EQ(lines[0].substr(0, speedStart.size()), speedStart);
    ASSERT_EQ(lines[0].substr(lines[0].size() - speedEnd.size()), speedEnd);
    ASSERT_TRUE(IsInteger(lines[0].substr(speedStart.size(), lines[0].size() - speedStart.size() - speedEnd.size())));
    ASSERT_EQ(lines[1], "Индекс в таблице " + std::to_string(index));
    ASSERT_EQ(lines[2], "");
    ASSERT_EQ(lines[3], "Таблица\t\tВремя до BMT\tУОЗ");
    ASSERT_LE(lines.size(), kHeaderLines + 100);
    long previous = 240;
    for (std::size_t i = kHeaderLines; i < lines.size(); ++i) {
        const std::string& row = lines[i];
        const std::size_t tab1 = row.find("\t\t");
        const std::size_t tab2 = row.find("\t\t", tab1 + 2);
        ASSERT_NE(tab2, std::string::npos) << row;
        ASSERT_TRUE(IsInteger(row.substr(0, tab1))) << row;
        ASSERT_TRUE(IsInteger(row.substr(tab1 + 2, tab2 - tab1 - 2))) << row;
        ASSERT_TRUE(IsTwoDecimals(row.substr(tab2 + 2))) << row;
        const long value = std::stol(row.substr(0, tab1));
        ASSERT_TRUE(value >= 1 && value < previous) << row;
        previous = value;
    }
}

void CheckOutOfRange(const std::string& text)
{
    const std::vector<std::string> lines = SplitCrLf(text);
    ASSERT_EQ(lines.size(), 2u) << text;
    ASSERT_EQ(lines[1], "Индекс в таблице выходит за пределы");
}

void CheckTableText(const std::string& text)
{
    std::vector<std::string> lines = SplitCrLf(text);
    ASSERT_EQ(lines.size(), 241u);
    ASSERT_EQ(lines.back(), "");
    for (std::size_t k = 0; k < 240; ++k) {
        const std::string& line = lines[k];
        const std::string end = "\t\t; " + std::to_string(k);
        ASSERT_EQ(line.substr(0, 7), "retlw\t.") << line;
        ASSERT_GE(line.size(), 7 + end.size());
        ASSERT_EQ(line.substr(line.size() - end.size()), end) << line;
        ASSERT_TRUE(IsInteger(line.substr(7, line.size() - 7 - end.size()))) << line;
    }
    ASSERT_EQ(lines[239], "retlw\t.0\t\t; 239");
}

const std::string kMessages[] = {"Неверный угол шторки", "Неверный квант таймера", "Неверная частота вала",
                                 "Неверный индекс в таблице"};

TEST(Fuzz, ParserAndCalculations)
{
    Random random(kSeed);
    for (int round = 0; round < 20000; ++round) {
        const ParsedInputs parsed = ParseCalcInputs(random.Text(), random.Text(), random.Text(), random.Text());
        if (!parsed) {
            ASSERT_NE(std::find(std::begin(kMessages), std::end(kMessages), parsed.error()), std::end(kMessages));
        } else {
            const CalcInputs& in = *parsed;
            ASSERT_TRUE(in.shutter != 0 && in.quantum != 0 && in.speed != 0 && in.index <= 239);
        }

        // The calculations also get records the checks would refuse.
        const CalcInputs inputs{random.Number(), random.Number(), random.Number(),
                                random.OneIn(4) ? random.Number() : random.Below(240)};
        const std::optional<std::string> bySpeed = CalcBySpeed(inputs);
        ASSERT_EQ(bySpeed.has_value(), inputs.speed >= 200 && inputs.speed <= 10000);
        if (bySpeed) {
            if (bySpeed->find("выходит за пределы") != std::string::npos)
                CheckOutOfRange(*bySpeed);
            else
                ASSERT_NO_FATAL_FAILURE(
                    CheckListing(*bySpeed, MakeStepOptions(inputs.shutter, inputs.quantum, inputs.speed).index));
        }
        // An index above 239 is refused by the checks; given anyway, the
        // header shows it as the signed number %i makes of it.
        ASSERT_NO_FATAL_FAILURE(CheckListing(CalcByIndex(inputs), static_cast<std::int32_t>(inputs.index)));

        const StepOptions step = MakeStepOptions(inputs.shutter, inputs.quantum, inputs.speed);
        ASSERT_GE(step.index, 0);
        ASSERT_EQ(step.options.size(), static_cast<std::size_t>(std::min(step.index, 100)));
        for (std::size_t j = 0; j < step.options.size(); ++j) {
            ASSERT_EQ(step.options[j].value, step.index - static_cast<std::int32_t>(j));
            ASSERT_TRUE(std::isfinite(step.options[j].angle));
        }
    }
}

TEST(Fuzz, TableBuilder)
{
    Random random(kSeed + 1);
    for (int round = 0; round < 3000; ++round) {
        std::vector<CurvePoint> points(random.Below(20));
        for (CurvePoint& point : points)
            point = {random.Signed(), random.Signed()};
        const CurveTable table = BuildCurveTable(points);
        ASSERT_EQ(table[239], 0);
        ASSERT_NO_FATAL_FAILURE(CheckTableText(FormatCurveTable(table)));
    }
}

TEST(Fuzz, WizardRuns)
{
    Random random(kSeed + 2);
    for (int round = 0; round < 1000; ++round) {
        const std::uint32_t shutter = random.OneIn(8) ? random.Number() : (random.OneIn(2) ? 30 : 60);
        const std::uint32_t quantum = random.Number();
        const bool mayCancel = random.OneIn(4);
        ScriptedChooser chooser([&](const CurveWizardStep& step) -> std::optional<int> {
            if (mayCancel && random.OneIn(10))
                return std::nullopt;
            const int size = static_cast<int>(step.angles.size());
            return random.OneIn(10) ? random.Signed() : (size == 0 ? -1 : static_cast<int>(random.Below(size)));
        });
        const CalcOutcome outcome = RunCurveWizard(shutter, quantum, chooser);
        switch (outcome.action) {
        case CalcOutcome::Action::ReplaceOutput: {
            ASSERT_NO_FATAL_FAILURE(CheckTableText(outcome.text));
            const std::vector<std::string> lines = SplitCrLf(outcome.text);
            for (std::size_t k = 0; k < 240; ++k) {
                const int value = std::stoi(lines[k].substr(7));
                ASSERT_TRUE(value >= 0 && value <= static_cast<int>(k)) << lines[k];
            }
            break;
        }
        case CalcOutcome::Action::ShowMessage:
            ASSERT_TRUE(shutter != 30 && shutter != 60);
            ASSERT_TRUE(chooser.steps.empty());
            break;
        case CalcOutcome::Action::KeepOutput:
            ASSERT_TRUE(mayCancel);
            break;
        }
    }
}

}  // namespace
