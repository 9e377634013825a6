#include "calculator/arithmetic/curve_wizard.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "calculator/arithmetic/timing.h"
#include "tests/calculator/arithmetic/curve_examples.h"
#include "tests/calculator/arithmetic/listing.h"

namespace {

// Reads the table back from its text, checking each line's shape.
std::vector<int> TableValues(const std::string& text)
{
    std::vector<std::string> lines = SplitCrLf(text);
    EXPECT_EQ(lines.back(), "");  // the last line ends with CR LF too
    lines.pop_back();
    std::vector<int> values;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        int value = 0;
        int index = -1;
        char tail = 0;
        EXPECT_EQ(std::sscanf(lines[k].c_str(), "retlw\t.%d\t\t; %d%c", &value, &index, &tail), 2) << lines[k];
        EXPECT_EQ(index, static_cast<int>(k));
        values.push_back(value);
    }
    return values;
}

std::optional<int> FirstAngle(const CurveWizardStep&)
{
    return 0;
}

TEST(RunCurveWizard, ThirtyDegreesStepsAndZeroAdvanceTable)
{
    ScriptedChooser chooser([](const CurveWizardStep&) { return std::optional<int>(4); });
    const CalcOutcome outcome = RunCurveWizard(30, 60, chooser);
    ASSERT_EQ(outcome.action, CalcOutcome::Action::ReplaceOutput);
    EXPECT_EQ(outcome.text, FormatCurveTable(kZeroAdvanceTable));

    ASSERT_EQ(chooser.steps.size(), 14u);
    const CurveWizardStep& first = chooser.steps.front();
    EXPECT_EQ(first.number, 0);
    EXPECT_EQ(first.count, 14);
    EXPECT_EQ(first.speedText, "Частота вращения вала, об/мин: 400");
    ASSERT_EQ(first.angles.size(), 100u);
    const std::vector<std::string> firstAngles(first.angles.begin(), first.angles.begin() + 6);
    EXPECT_EQ(firstAngles, (std::vector<std::string>{"-0.58", "-0.43", "-0.29", "-0.14", "0.00", "0.14"}));
    EXPECT_EQ(first.angles.back(), "13.68");

    const CurveWizardStep& last = chooser.steps.back();
    EXPECT_EQ(last.number, 13);
    EXPECT_EQ(last.speed, 3500);
    EXPECT_EQ(last.speedText, "Частота вращения вала, об/мин: 3500");
    ASSERT_EQ(last.angles.size(), 23u);
    EXPECT_EQ(last.angles.front(), "-5.04");
    EXPECT_EQ(last.angles.back(), "22.68");
}

TEST(RunCurveWizard, SixtyDegreesSteps)
{
    ScriptedChooser chooser(FirstAngle);
    EXPECT_EQ(RunCurveWizard(60, 60, chooser).action, CalcOutcome::Action::ReplaceOutput);
    std::vector<std::int32_t> speeds;
    for (const CurveWizardStep& step : chooser.steps) {
        EXPECT_EQ(step.count, 16);
        speeds.push_back(step.speed);
    }
    EXPECT_EQ(speeds, (std::vector<std::int32_t>{800, 1000, 1200, 1400, 1600, 1800, 2000, 2500, 3000, 3500, 4000, 5000,
                                                 6000, 7000, 9000, 11000}));
    EXPECT_EQ(chooser.steps.back().angles.size(), 15u);
    EXPECT_EQ(chooser.steps.back().angles.front(), "-15.84");
    EXPECT_EQ(chooser.steps.back().angles.back(), "39.60");
}

TEST(RunCurveWizard, FirstAngleEverywhereGivesTheIndexAsValue)
{
    // The first option's value is the index itself: each point lies on the
    // table's diagonal, so the whole table does.
    ScriptedChooser chooser(FirstAngle);
    const std::vector<int> values = TableValues(RunCurveWizard(30, 60, chooser).text);
    ASSERT_EQ(values.size(), 240u);
    for (int k = 0; k < 239; ++k)
        EXPECT_EQ(values[static_cast<std::size_t>(k)], k);
    EXPECT_EQ(values[239], 0);
}

TEST(RunCurveWizard, RefusesOtherShutterSizesWithoutAskingAnything)
{
    for (std::uint32_t shutter : {45u, 0u, 31u, 360u, 4294967266u}) {
        ScriptedChooser chooser(FirstAngle);
        const CalcOutcome outcome = RunCurveWizard(shutter, 60, chooser);
        EXPECT_EQ(outcome.action, CalcOutcome::Action::ShowMessage) << shutter;
        EXPECT_EQ(outcome.text, "Для данного значения размера шторки мастер не предназначен");
        EXPECT_TRUE(chooser.steps.empty());
    }
}

TEST(RunCurveWizard, CancelAtTheLastStepKeepsTheOutput)
{
    ScriptedChooser chooser([](const CurveWizardStep& step) {
        return step.number == step.count - 1 ? std::nullopt : std::optional<int>(0);
    });
    const CalcOutcome outcome = RunCurveWizard(30, 60, chooser);
    EXPECT_EQ(outcome.action, CalcOutcome::Action::KeepOutput);
    EXPECT_EQ(outcome.text, "");
    EXPECT_EQ(chooser.steps.size(), 14u);
}

TEST(RunCurveWizard, NothingPickedRecordsZero)
{
    // At 11000 rpm a quantum of 910 µs is longer than the sector time: the
    // step has no options, the list is empty and the point is (0, 0).
    ScriptedChooser empty([](const CurveWizardStep& step) { return std::optional<int>(step.angles.empty() ? -1 : 0); });
    const CalcOutcome outcome = RunCurveWizard(60, 910, empty);
    ASSERT_EQ(outcome.action, CalcOutcome::Action::ReplaceOutput);
    EXPECT_TRUE(empty.steps.back().angles.empty());
    EXPECT_EQ(empty.steps[14].angles.size(), 1u);  // 9000 rpm: index 1
    EXPECT_EQ(TableValues(outcome.text)[0], 0);

    // A position beyond the list at the last step (index 23) makes its point
    // (23, 0): from (27, 27) the values fall to 0 at index 23 and stay there.
    ScriptedChooser beyond(
        [](const CurveWizardStep& step) { return std::optional<int>(step.number == step.count - 1 ? 500 : 0); });
    const std::vector<int> values = TableValues(RunCurveWizard(30, 60, beyond).text);
    EXPECT_EQ(values[26], 21);
    for (int k = 0; k <= 23; ++k)
        EXPECT_EQ(values[static_cast<std::size_t>(k)], 0) << k;
}

TEST(RunCurveWizard, EveryWrittenValueLiesBetweenZeroAndItsIndex)
{
    // Short quanta put the first speeds beyond index 239 and give option
    // values far above 255; the entries of the table still fit 8 bits.
    std::vector<std::uint32_t> quanta;
    for (std::uint32_t q = 1; q <= 120; ++q)
        quanta.push_back(q);
    for (std::uint32_t q : {150u, 300u, 909u, 910u, 5000u, 4000000000u})
        quanta.push_back(q);
    const std::function<std::optional<int>(const CurveWizardStep&)> strategies[] = {
        FirstAngle,
        [](const CurveWizardStep& step) { return static_cast<int>(step.angles.size()) / 2; },
        [](const CurveWizardStep& step) { return static_cast<int>(step.angles.size()) - 1; },
    };
    for (std::uint32_t shutter : {30u, 60u}) {
        for (std::uint32_t q : quanta) {
            for (const auto& strategy : strategies) {
                ScriptedChooser chooser(strategy);
                const std::vector<int> values = TableValues(RunCurveWizard(shutter, q, chooser).text);
                ASSERT_EQ(values.size(), 240u);
                for (int k = 0; k < 240; ++k) {
                    const int value = values[static_cast<std::size_t>(k)];
                    ASSERT_TRUE(value >= 0 && value <= k) << shutter << "/" << q << " entry " << k << " = " << value;
                }
            }
        }
    }
    EXPECT_GT(MakeStepOptions(30, 1, 400).options.front().value, 255);  // the values above 255 do occur
}

}  // namespace
