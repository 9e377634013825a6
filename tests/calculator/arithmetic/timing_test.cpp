#include "calculator/arithmetic/timing.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/calculator/arithmetic/listing.h"

namespace {

// ---- input checks ----

struct ParseCase {
    const char* shutter;
    const char* quantum;
    const char* speed;
    const char* index;
    const char* message;  // nullptr: accepted
};

TEST(ParseCalcInputs, ChecksTheFieldsInOrderAndReportsTheFirstFailure)
{
    const ParseCase cases[] = {
        {"0", "0", "0", "240", "Неверный угол шторки"},
        {"abc", "60", "500", "200", "Неверный угол шторки"},
        {"30", "0", "0", "240", "Неверный квант таймера"},
        {"30", "", "500", "200", "Неверный квант таймера"},
        {"30", "60", "0", "240", "Неверная частота вала"},
        {"30", "60", "x", "0", "Неверная частота вала"},
        {"30", "60", "500", "240", "Неверный индекс в таблице"},
        {"30", "60", "500", "-1", "Неверный индекс в таблице"},
        {"30", "60", "500", "99999999999", "Неверный индекс в таблице"},
        {"30", "60", "500", "239", nullptr},
        {"30", "60", "500", "0", nullptr},
        {"30", "60", "150", "200", nullptr},  // speed range is the speed mode's business
        {"-30", "-60", "-5", "5", nullptr},   // negative entries are large, not zero
        {"400", "60", "500", "200", nullptr},
    };
    for (const ParseCase& c : cases) {
        const ParsedInputs parsed = ParseCalcInputs(c.shutter, c.quantum, c.speed, c.index);
        SCOPED_TRACE(std::string(c.shutter) + "|" + c.quantum + "|" + c.speed + "|" + c.index);
        if (c.message) {
            ASSERT_FALSE(parsed);
            EXPECT_EQ(parsed.error(), c.message);
        } else {
            EXPECT_TRUE(parsed);
        }
    }
}

TEST(ParseCalcInputs, KeepsTheFieldsInTheirOrder)
{
    const ParsedInputs parsed = ParseCalcInputs(" 60", "52x", "-3", "+17");
    ASSERT_TRUE(parsed);
    const CalcInputs& inputs = *parsed;
    EXPECT_EQ(inputs.shutter, 60u);
    EXPECT_EQ(inputs.quantum, 52u);
    EXPECT_EQ(inputs.speed, 4294967293u);
    EXPECT_EQ(inputs.index, 17u);
}

// ---- speed and index modes ----

enum class Mode { Speed, Index };

struct ListingCase {
    const char* what;
    Mode mode;
    CalcInputs inputs;  // shutter, quantum, speed, index
    int speed;          // speed the index stands for
    int index;          // -1: index out of range
    std::size_t rowCount;
    std::vector<std::pair<std::size_t, const char*>> rows;  // position among the written rows, text
};

std::string RunMode(const ListingCase& c)
{
    if (c.mode == Mode::Index)
        return CalcByIndex(c.inputs);
    const std::optional<std::string> text = CalcBySpeed(c.inputs);
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
}

TEST(Listing, WorkedExamplesAndEdgeCases)
{
    // clang-format off
    const ListingCase cases[] = {
        {"speed 500", Mode::Speed, {30, 60, 500, 0}, 502, 166, 100,
         {{0, "166\t\t-240\t\t-0.72"}, {4, "162\t\t0\t\t0.00"}, {5, "161\t\t60\t\t0.18"}, {99, "67\t\t5700\t\t17.17"}}},
        {"index 200", Mode::Index, {30, 60, 0, 200}, 416, 200, 100,
         {{0, "200\t\t-240\t\t-0.60"}, {99, "101\t\t5700\t\t14.23"}}},
        {"out of range at 60 degrees", Mode::Speed, {60, 60, 500, 0}, 500, -1, 0, {}},
        {"speed 10000", Mode::Speed, {30, 60, 10000, 0}, 10416, 8, 8,
         {{0, "8\t\t-240\t\t-15.00"}, {1, "7\t\t-180\t\t-11.25"}, {2, "6\t\t-120\t\t-7.50"},
          {3, "5\t\t-60\t\t-3.75"}, {4, "4\t\t0\t\t0.00"}, {5, "3\t\t60\t\t3.75"},
          {6, "2\t\t120\t\t7.50"}, {7, "1\t\t180\t\t11.25"}}},
        {"lowest speed", Mode::Speed, {30, 60, 200, 0}, 200, -1, 0, {}},
        {"index 0", Mode::Index, {30, 60, 500, 0}, 0, 0, 0, {}},
        {"shutter over 360, speed", Mode::Speed, {400, 60, 500, 0}, 0, 0, 0, {}},
        {"shutter over 360, index", Mode::Index, {400, 60, 500, 200}, 0, 200, 0, {}},
        // 50 degrees: 7 sectors, as if the shutter were 360 / 7 degrees.
        {"shutter 50, speed", Mode::Speed, {50, 60, 1000, 0}, 1006, 142, 100,
         {{0, "142\t\t-240\t\t-1.45"}, {99, "43\t\t5700\t\t34.41"}}},
        {"shutter 50, index", Mode::Index, {50, 60, 0, 100}, 1428, 100, 100, {{0, "100\t\t-240\t\t-2.06"}}},
        // Rows 0 to 2 have values 242 to 240 and are skipped; the listing goes on.
        {"skipped rows at the start", Mode::Index, {30, 333, 0, 239}, 62, 239, 97,
         {{0, "239\t\t-333\t\t-0.12"}, {1, "238\t\t0\t\t0.00"}, {2, "237\t\t333\t\t0.12"}}},
        // 360 / 160000 * 4500 is exactly 10.125: printed with the C library's rounding.
        // Row 221 is -0.405 exactly in decimal: the double product stores as
        // the float just below -0.405 (prints -0.41); a float product would
        // print -0.40.
        {"tie at index 222", Mode::Index, {30, 60, 0, 222}, 375, 222, 100,
         {{1, "221\t\t-180\t\t-0.41"}, {79, "143\t\t4500\t\t10.12"}}},
        // 1000000 / 15000 * 60 is 4000: in double it stays 4000, evaluated in
        // float 1000000 / 15000 rounds down and gives 3999. The period at 4000
        // rpm, 14999.999999999998 in double, is stored as the float 15000,
        // which keeps row 0 at 25 (kept in double it would give 24).
        {"speed evaluated in double", Mode::Index, {30, 50, 0, 25}, 4000, 25, 25, {{0, "25\t\t-200\t\t-4.80"}}},
    };
    // clang-format on
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = RunMode(c);
        if (c.index < 0) {
            EXPECT_EQ(text, OutOfRange(c.speed));
            continue;
        }
        const std::string header = Header(c.speed, c.index);
        ASSERT_EQ(text.substr(0, header.size()), header);
        if (c.rowCount == 0) {
            EXPECT_EQ(text, header);
            continue;
        }
        const std::vector<std::string> rows = Rows(text);
        ASSERT_EQ(rows.size(), c.rowCount);
        for (const auto& [position, row] : c.rows)
            EXPECT_EQ(rows[position], row) << "row " << position;
    }
}

TEST(Listing, RowValuesFallByOneAndTimesRiseByOneQuantum)
{
    const std::vector<std::string> rows = Rows(CalcByIndex({30, 60, 0, 200}));
    ASSERT_EQ(rows.size(), 100u);
    for (std::size_t g = 0; g < rows.size(); ++g) {
        int value = 0;
        int time = 0;
        ASSERT_EQ(std::sscanf(rows[g].c_str(), "%d\t\t%d\t\t", &value, &time), 2) << rows[g];
        EXPECT_EQ(value, 200 - static_cast<int>(g));
        EXPECT_EQ(time, (static_cast<int>(g) - 4) * 60);
    }
}

TEST(Listing, FirstWorkedExampleByteForByte)
{
    // Angles of rows 0 to 99 at 502 rpm (revolution period 119521.9 µs).
    const char* const angles[100] = {
        "-0.72", "-0.54", "-0.36", "-0.18", "0.00",  "0.18",  "0.36",  "0.54",  "0.72",  "0.90",  "1.08",  "1.27",
        "1.45",  "1.63",  "1.81",  "1.99",  "2.17",  "2.35",  "2.53",  "2.71",  "2.89",  "3.07",  "3.25",  "3.43",
        "3.61",  "3.80",  "3.98",  "4.16",  "4.34",  "4.52",  "4.70",  "4.88",  "5.06",  "5.24",  "5.42",  "5.60",
        "5.78",  "5.96",  "6.14",  "6.33",  "6.51",  "6.69",  "6.87",  "7.05",  "7.23",  "7.41",  "7.59",  "7.77",
        "7.95",  "8.13",  "8.31",  "8.49",  "8.67",  "8.86",  "9.04",  "9.22",  "9.40",  "9.58",  "9.76",  "9.94",
        "10.12", "10.30", "10.48", "10.66", "10.84", "11.02", "11.20", "11.39", "11.57", "11.75", "11.93", "12.11",
        "12.29", "12.47", "12.65", "12.83", "13.01", "13.19", "13.37", "13.55", "13.73", "13.92", "14.10", "14.28",
        "14.46", "14.64", "14.82", "15.00", "15.18", "15.36", "15.54", "15.72", "15.90", "16.08", "16.26", "16.45",
        "16.63", "16.81", "16.99", "17.17",
    };
    std::string expected =
        "\xD0\xA7\xD0\xB0\xD1\x81\xD1\x82\xD0\xBE\xD1\x82\xD0\xB0 502 \xD0\xBE\xD0\xB1/\xD0\xBC\xD0\xB8\xD0\xBD\r\n"
        "\xD0\x98\xD0\xBD\xD0\xB4\xD0\xB5\xD0\xBA\xD1\x81 \xD0\xB2 "
        "\xD1\x82\xD0\xB0\xD0\xB1\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB5 166\r\n"
        "\r\n"
        "\xD0\xA2\xD0\xB0\xD0\xB1\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0\t\t"
        "\xD0\x92\xD1\x80\xD0\xB5\xD0\xBC\xD1\x8F \xD0\xB4\xD0\xBE BMT\t\xD0\xA3\xD0\x9E\xD0\x97";
    for (int g = 0; g < 100; ++g)
        expected += "\r\n" + std::to_string(166 - g) + "\t\t" + std::to_string((g - 4) * 60) + "\t\t" + angles[g];
    EXPECT_EQ(CalcBySpeed({30, 60, 500, 0}), expected);
}

TEST(CalcBySpeed, GivesNothingOutsideTwoHundredToTenThousand)
{
    for (std::uint32_t speed : {1u, 199u, 10001u, 4294967295u})
        EXPECT_FALSE(CalcBySpeed({30, 60, speed, 0}).has_value()) << speed;
    for (std::uint32_t speed : {200u, 10000u})
        EXPECT_TRUE(CalcBySpeed({30, 60, speed, 0}).has_value()) << speed;
}

// ---- step options ----

std::string Angle(float angle)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(angle));
    return buffer;
}

struct StepCase {
    std::uint32_t shutter;
    std::uint32_t quantum;
    std::uint32_t speed;
    std::int32_t index;
    std::vector<const char*> firstAngles;
    const char* lastAngle;  // nullptr: no options
};

TEST(MakeStepOptions, IndexAndAnglesAtAStep)
{
    const StepCase cases[] = {
        {30, 60, 400, 208, {"-0.58", "-0.43", "-0.29", "-0.14", "0.00", "0.14"}, "13.68"},
        {30, 60, 3500, 23, {"-5.04", "-3.78", "-2.52", "-1.26", "0.00", "1.26"}, "22.68"},
        {60, 60, 800, 208, {"-1.15"}, "27.36"},
        {60, 60, 11000, 15, {"-15.84"}, "39.60"},
        // The first wizard speed leaves the table for quanta of 52 µs or less.
        {30, 52, 400, 240, {"-0.50", "-0.37"}, "11.86"},
        {30, 53, 400, 235, {"-0.51", "-0.38"}, "12.08"},
        {60, 909, 11000, 1, {"-239.98"}, "-239.98"},
        {60, 910, 11000, 0, {}, nullptr},
        {30, 60, 0, 0, {}, nullptr},     // no speed: an infinite period, index 0
        {400, 60, 400, 0, {}, nullptr},  // no sectors
        {360, 1, 10000, 6000, {"-0.24", "-0.18"}, "5.70"},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.shutter) + "/" + std::to_string(c.quantum) + " at " + std::to_string(c.speed));
        const StepOptions step = MakeStepOptions(c.shutter, c.quantum, c.speed);
        EXPECT_EQ(step.index, c.index);
        ASSERT_EQ(step.options.size(), static_cast<std::size_t>(std::min(c.index, 100)));
        for (std::size_t j = 0; j < step.options.size(); ++j)
            EXPECT_EQ(step.options[j].value, c.index - static_cast<std::int32_t>(j));
        for (std::size_t j = 0; j < c.firstAngles.size(); ++j)
            EXPECT_EQ(Angle(step.options[j].angle), c.firstAngles[j]) << "option " << j;
        if (c.lastAngle) {
            EXPECT_EQ(Angle(step.options.back().angle), c.lastAngle);
        }
        if (step.options.size() > 4) {
            EXPECT_EQ(step.options[4].angle, 0.0f);
        }
    }
}

TEST(MakeStepOptions, IndicesAtTheWizardSpeeds)
{
    struct Row {
        std::uint32_t shutter;
        std::vector<std::uint32_t> speeds;
        std::vector<std::int32_t> indices;
    };
    const Row rows[] = {
        {30,
         {400, 500, 600, 700, 800, 900, 1000, 1100, 1300, 1500, 2000, 2500, 3000, 3500},
         {208, 166, 138, 119, 104, 92, 83, 75, 64, 55, 41, 33, 27, 23}},
        {60,
         {800, 1000, 1200, 1400, 1600, 1800, 2000, 2500, 3000, 3500, 4000, 5000, 6000, 7000, 9000, 11000},
         {208, 166, 138, 119, 104, 92, 83, 66, 55, 47, 41, 33, 27, 23, 18, 15}},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(row.speeds.size(), row.indices.size());
        for (std::size_t d = 0; d < row.speeds.size(); ++d)
            EXPECT_EQ(MakeStepOptions(row.shutter, 60, row.speeds[d]).index, row.indices[d])
                << row.shutter << " degrees at " << row.speeds[d];
    }
}

}  // namespace
