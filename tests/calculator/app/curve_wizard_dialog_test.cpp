// The curve wizard as the calculator runs it: its steps, the table it leaves
// in the output field, Cancel, the refused shutter size and Enter inside it.
#include <QComboBox>
#include <QLabel>
#include <sstream>
#include <vector>

#include "tests/calculator/app/calc_fixture.h"
#include "tests/support/file_bytes.h"

namespace {

using test_support::Lines;

// What one step of the wizard showed.
struct ShownStep {
    std::string speedText;
    std::vector<std::string> angles;
    int selected = -1;
    std::string button;
};

ShownStep Look(const CCurveWizardDlg& wizard)
{
    ShownStep step;
    step.speedText = platform::ControlText(wizard.GetDlgItem(CCurveWizardDlg::kIdSpeedText));
    for (int i = 0; i < wizard.m_comboAngle->count(); ++i)
        step.angles.push_back(wizard.m_comboAngle->itemText(i).toStdString());
    step.selected = wizard.m_comboAngle->currentIndex();
    step.button = wizard.m_buttonNext->text().toStdString();
    return step;
}

void Next(CCurveWizardDlg& wizard)
{
    QTest::mouseClick(wizard.m_buttonNext, Qt::LeftButton);
}

std::string SpeedText(int speed)
{
    return "Частота вращения вала, об/мин: " + std::to_string(speed);
}

using CurveWizardDialogTest = CalcFixture;

TEST_F(CurveWizardDialogTest, WalksThroughTheSpeedsOfTheShutterSize)
{
    struct Case {
        const char* shutter;
        std::vector<int> speeds;
        std::size_t firstCount;
        const char* firstAngle;
        std::size_t lastCount;
        const char* lastFirstAngle;
        const char* lastLastAngle;
    };
    // clang-format off
    const Case cases[] = {
        {"30", {400, 500, 600, 700, 800, 900, 1000, 1100, 1300, 1500, 2000, 2500, 3000, 3500},
         100, "-0.58", 23, "-5.04", "22.68"},
        {"60", {800, 1000, 1200, 1400, 1600, 1800, 2000, 2500, 3000, 3500, 4000, 5000, 6000, 7000, 9000, 11000},
         100, "-1.15", 15, "-15.84", "39.60"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shutter);
        SetShutter(c.shutter);
        SetOutput("earlier");
        std::vector<ShownStep> shown;
        DriveWizard([&] { Calculate(); },
                    [&](CCurveWizardDlg& wizard) {
                        shown.push_back(Look(wizard));
                        Next(wizard);
                    });
        ASSERT_EQ(shown.size(), c.speeds.size());
        for (std::size_t d = 0; d < shown.size(); ++d) {
            SCOPED_TRACE(d);
            EXPECT_EQ(shown[d].speedText, SpeedText(c.speeds[d]));
            EXPECT_EQ(shown[d].selected, 0);
            EXPECT_EQ(shown[d].button, d + 1 == shown.size() ? "Завершить" : "Далее >>");
        }
        ASSERT_EQ(shown.front().angles.size(), c.firstCount);
        EXPECT_EQ(shown.front().angles.front(), c.firstAngle);
        ASSERT_EQ(shown.back().angles.size(), c.lastCount);
        EXPECT_EQ(shown.back().angles.front(), c.lastFirstAngle);
        EXPECT_EQ(shown.back().angles.back(), c.lastLastAngle);
        EXPECT_EQ(Lines(Output()).size(), 240u);
        EXPECT_TRUE(boxes.calls.empty());
    }
}

TEST_F(CurveWizardDialogTest, TopDeadCentreAtEverySpeedGivesItsTableInTheOutput)
{
    SetOutput("earlier");
    int steps = 0;
    // Enter starts the calculation as the button does.
    DriveWizard([&] { QTest::keyClick(dlg->m_editQuantum, Qt::Key_Return); },
                [&](CCurveWizardDlg& wizard) {
                    ++steps;
                    wizard.m_comboAngle->setCurrentIndex(wizard.m_comboAngle->findText("0.00"));
                    Next(wizard);
                });
    EXPECT_EQ(steps, 14);
    const std::vector<std::string> lines = Lines(Output());
    ASSERT_EQ(lines.size(), 240u);
    const std::pair<int, int> entries[] = {{239, 0},   {238, 238}, {209, 206}, {208, 204},
                                           {166, 162}, {23, 19},   {6, 5},     {0, 0}};
    for (const auto& [index, value] : entries)
        EXPECT_EQ(lines[static_cast<std::size_t>(index)],
                  "retlw\t." + std::to_string(value) + "\t\t; " + std::to_string(index));
}

TEST_F(CurveWizardDialogTest, CancelAtAnyStepKeepsTheOutput)
{
    struct Case {
        int cancelAt;
        bool closeBox;  // the window's close box instead of Escape
    };
    for (const Case c : {Case{0, false}, Case{13, false}, Case{5, true}}) {
        SCOPED_TRACE(c.cancelAt);
        SetOutput("earlier");
        int steps = 0;
        DriveWizard([&] { Calculate(); },
                    [&](CCurveWizardDlg& wizard) {
                        ++steps;
                        if (wizard.m_pData->currentStep < c.cancelAt)
                            Next(wizard);
                        else if (c.closeBox)
                            wizard.close();
                        else
                            QTest::keyClick(wizard.m_comboAngle, Qt::Key_Escape);
                    });
        EXPECT_EQ(steps, c.cancelAt + 1);
        EXPECT_EQ(Output(), "earlier");
        EXPECT_TRUE(dlg->isVisible());
    }
}

TEST_F(CurveWizardDialogTest, ShutterSizeOtherThan30Or60IsRefusedWithoutAWizard)
{
    for (const char* shutter : {"45", "90"}) {
        SCOPED_TRACE(shutter);
        SetShutter(shutter);
        SetOutput("earlier");
        boxes.calls.clear();
        int steps = 0;
        DriveWizard([&] { Calculate(); },
                    [&](CCurveWizardDlg& wizard) {
                        ++steps;
                        wizard.close();
                    });
        EXPECT_EQ(steps, 0);
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, "Для данного значения размера шторки мастер не предназначен");
        EXPECT_EQ(boxes.calls[0].caption, "Quorrel");
        EXPECT_EQ(Output(), "earlier");
    }
}

TEST_F(CurveWizardDialogTest, EnterInsideTheWizardNeitherAnswersNorStartsAnotherCalculation)
{
    SetOutput("earlier");
    std::vector<std::string> speedTexts;
    DriveWizard([&] { Calculate(); },
                [&](CCurveWizardDlg& wizard) {
                    QTest::keyClick(wizard.m_comboAngle, Qt::Key_Return);
                    QTest::keyClick(&wizard, Qt::Key_Enter);
                    EXPECT_EQ(dlg->findChildren<CCurveWizardDlg*>().size(), 1);
                    EXPECT_TRUE(wizard.isVisible());
                    speedTexts.push_back(Look(wizard).speedText);
                    QTest::keyClick(&wizard, Qt::Key_Escape);
                });
    EXPECT_EQ(speedTexts, std::vector<std::string>{SpeedText(400)});
    EXPECT_EQ(Output(), "earlier");
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(CurveWizardDialogTest, AStepWithoutOptionsShowsAnEmptyListAndStillMovesOn)
{
    // A quantum of 1000 µs is longer than the sector time at 11000 rpm.
    SetShutter("60");
    dlg->m_editQuantum->setText("1000");
    std::vector<ShownStep> shown;
    DriveWizard([&] { Calculate(); },
                [&](CCurveWizardDlg& wizard) {
                    shown.push_back(Look(wizard));
                    Next(wizard);
                });
    ASSERT_EQ(shown.size(), 16u);
    EXPECT_TRUE(shown.back().angles.empty());
    EXPECT_EQ(shown.back().selected, -1);
    EXPECT_FALSE(shown[14].angles.empty());
    const std::vector<std::string> lines = Lines(Output());
    ASSERT_EQ(lines.size(), 240u);
    EXPECT_EQ(lines[0], "retlw\t.0\t\t; 0");
}

}  // namespace
