#include "calculator/arithmetic/calculation.h"

#include <gtest/gtest.h>

#include "tests/calculator/arithmetic/curve_examples.h"
#include "tests/calculator/arithmetic/listing.h"

namespace {

using Action = CalcOutcome::Action;

struct CalculateCase {
    const char* what;
    CalcMode mode;
    CalcFieldTexts fields;  // shutter, quantum, speed, index
    Action action;
    std::string textStart;  // the text starts with this
    bool wizardAsked;
};

TEST(Calculate, OneButtonPress)
{
    const std::string tableStart = "retlw\t.0\t\t; 0\r\nretlw\t.1\t\t; 1\r\n";
    // clang-format off
    const CalculateCase cases[] = {
        {"speed mode defaults", CalcMode::Speed, {"30", "60", "500", "200"}, Action::ReplaceOutput, Header(502, 166), false},
        {"speed below 200", CalcMode::Speed, {"30", "60", "150", "200"}, Action::KeepOutput, "", false},
        {"speed out of range", CalcMode::Speed, {"60", "60", "500", "200"}, Action::ReplaceOutput, OutOfRange(500), false},
        {"index mode", CalcMode::Index, {"30", "60", "500", "200"}, Action::ReplaceOutput, Header(416, 200), false},
        {"typed shutter 45 in speed mode", CalcMode::Speed, {"45", "60", "1000", "200"}, Action::ReplaceOutput,
         Header(1000, 125), false},
        {"wizard", CalcMode::Wizard, {"30", "60", "500", "200"}, Action::ReplaceOutput, tableStart, true},
        {"wizard refuses 45", CalcMode::Wizard, {"45", "60", "500", "200"}, Action::ShowMessage,
         "Для данного значения размера шторки мастер не предназначен", false},
        {"disabled speed field still checked", CalcMode::Wizard, {"30", "60", "0", "200"}, Action::ShowMessage,
         "Неверная частота вала", false},
        {"disabled index field still checked", CalcMode::Speed, {"30", "60", "500", "300"}, Action::ShowMessage,
         "Неверный индекс в таблице", false},
        {"letters as shutter", CalcMode::Index, {"abc", "60", "500", "200"}, Action::ShowMessage,
         "Неверный угол шторки", false},
        {"no quantum", CalcMode::Index, {"30", "", "500", "200"}, Action::ShowMessage, "Неверный квант таймера", false},
    };
    // clang-format on
    for (const CalculateCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedChooser chooser([](const CurveWizardStep&) { return std::optional<int>(0); });
        const CalcOutcome outcome = Calculate(c.mode, c.fields, chooser);
        EXPECT_EQ(outcome.action, c.action);
        EXPECT_EQ(outcome.text.substr(0, c.textStart.size()), c.textStart);
        if (c.action != Action::ReplaceOutput) {
            EXPECT_EQ(outcome.text, c.textStart);
        }
        EXPECT_EQ(!chooser.steps.empty(), c.wizardAsked);
    }
}

TEST(Calculate, CancelledWizardKeepsTheOutput)
{
    ScriptedChooser chooser(
        [](const CurveWizardStep& step) { return step.number < 3 ? std::optional<int>(0) : std::nullopt; });
    const CalcOutcome outcome = Calculate(CalcMode::Wizard, {"60", "60", "500", "200"}, chooser);
    EXPECT_EQ(outcome.action, Action::KeepOutput);
    EXPECT_EQ(chooser.steps.size(), 4u);
}

}  // namespace
