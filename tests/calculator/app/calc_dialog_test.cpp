// The calculator window: its start state, the modes, the input checks as the
// user meets them, and Enter and Escape.
#include <QLabel>

#include "calculator/arithmetic/timing.h"
#include "tests/calculator/app/calc_fixture.h"
#include "tests/support/window_checks.h"

namespace {

// The listing as the output field shows it: lines end in LF.
std::string Shown(std::string text)
{
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

using CalcDialogTest = CalcFixture;

TEST_F(CalcDialogTest, StartsInWizardModeWithTheDefaultInputs)
{
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Quorrel v2.0");
    ASSERT_EQ(dlg->m_comboShutter->count(), 2);
    EXPECT_EQ(dlg->m_comboShutter->itemText(0).toStdString(), "30");
    EXPECT_EQ(dlg->m_comboShutter->itemText(1).toStdString(), "60");
    EXPECT_EQ(dlg->m_comboShutter->currentText().toStdString(), "30");
    EXPECT_TRUE(dlg->m_comboShutter->isEditable());
    EXPECT_EQ(dlg->m_editQuantum->text().toStdString(), "60");
    EXPECT_EQ(dlg->m_editSpeed->text().toStdString(), "500");
    EXPECT_EQ(dlg->m_editIndex->text().toStdString(), "200");
    EXPECT_FALSE(dlg->m_editSpeed->isEnabled());
    EXPECT_FALSE(dlg->m_editIndex->isEnabled());
    EXPECT_FALSE(dlg->m_radioSpeed->isChecked());
    EXPECT_FALSE(dlg->m_radioIndex->isChecked());
    EXPECT_TRUE(dlg->m_radioWizard->isChecked());
    EXPECT_TRUE(dlg->m_editResult->isReadOnly());
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(platform::ControlText(dlg->GetDlgItem(CCalcDlg::kIdCalculate)), "Расчитать");
    EXPECT_FALSE(dlg->windowIcon().isNull());
}

TEST_F(CalcDialogTest, TheWindowHasAFixedSizeAndNeitherAMinimiseNorAMaximiseBox)
{
    ExpectFixedDialogWindow(*dlg, false);
}

TEST_F(CalcDialogTest, AModeButtonMarksItselfAloneAndEnablesTheFieldItReads)
{
    struct Case {
        int button;
        bool speed, index, wizard;  // marks after the click
        bool speedField, indexField;
    };
    const Case cases[] = {
        {CCalcDlg::kIdModeSpeed, true, false, false, true, false},
        {CCalcDlg::kIdModeIndex, false, true, false, false, true},
        {CCalcDlg::kIdModeWizard, false, false, true, false, false},
        {CCalcDlg::kIdModeSpeed, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Click(c.button);
        EXPECT_EQ(dlg->m_radioSpeed->isChecked(), c.speed);
        EXPECT_EQ(dlg->m_radioIndex->isChecked(), c.index);
        EXPECT_EQ(dlg->m_radioWizard->isChecked(), c.wizard);
        EXPECT_EQ(dlg->m_editSpeed->isEnabled(), c.speedField);
        EXPECT_EQ(dlg->m_editIndex->isEnabled(), c.indexField);
    }
}

TEST_F(CalcDialogTest, RefusedInputsShowTheFirstFailingCheckAndKeepTheOutput)
{
    struct Case {
        int mode;
        const char* shutter;
        const char* quantum;
        const char* speed;
        const char* index;
        const char* message;
    };
    const Case cases[] = {
        {CCalcDlg::kIdModeSpeed, "0", "0", "0", "999", "Неверный угол шторки"},
        {CCalcDlg::kIdModeSpeed, "abc", "60", "500", "200", "Неверный угол шторки"},
        {CCalcDlg::kIdModeIndex, "30", "0", "0", "240", "Неверный квант таймера"},
        // The speed field is disabled in index and wizard mode, and still checked.
        {CCalcDlg::kIdModeIndex, "30", "60", "0", "200", "Неверная частота вала"},
        {CCalcDlg::kIdModeWizard, "30", "60", "", "200", "Неверная частота вала"},
        // Likewise the index field in speed mode.
        {CCalcDlg::kIdModeSpeed, "30", "60", "500", "240", "Неверный индекс в таблице"},
        {CCalcDlg::kIdModeWizard, "60", "60", "500", "1000", "Неверный индекс в таблице"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Click(c.mode);
        SetShutter(c.shutter);
        dlg->m_editQuantum->setText(c.quantum);
        dlg->m_editSpeed->setText(c.speed);
        dlg->m_editIndex->setText(c.index);
        SetOutput("earlier");
        boxes.calls.clear();
        Calculate();
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, c.message);
        EXPECT_EQ(boxes.calls[0].caption, "Quorrel");
        EXPECT_EQ(boxes.calls[0].style, platform::kMbOk);
        EXPECT_EQ(boxes.calls[0].owner, dlg);
        EXPECT_EQ(Output(), "earlier");
    }
}

TEST_F(CalcDialogTest, SpeedAndIndexModesReplaceTheOutputWithTheirListing)
{
    Click(CCalcDlg::kIdModeSpeed);
    SetOutput("earlier");
    Calculate();
    EXPECT_EQ(Output(), Shown(*CalcBySpeed({30, 60, 500, 200})));
    EXPECT_EQ(Output().rfind("Частота 502 об/мин\nИндекс в таблице 166\n\n", 0), 0u) << Output();
    EXPECT_NE(Output().find("\n166\t\t-240\t\t-0.72\n"), std::string::npos);

    // A typed shutter size the wizard does not serve is used by the other modes.
    Click(CCalcDlg::kIdModeIndex);
    SetShutter("45");
    Calculate();
    EXPECT_EQ(Output(), Shown(CalcByIndex({45, 60, 500, 200})));
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(CalcDialogTest, SpeedOutsideTheServedRangeLeavesTheOutputAlone)
{
    Click(CCalcDlg::kIdModeSpeed);
    for (const char* speed : {"150", "199", "10001"}) {
        SCOPED_TRACE(speed);
        dlg->m_editSpeed->setText(speed);
        SetOutput("earlier");
        Calculate();
        EXPECT_EQ(Output(), "earlier");
    }
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(CalcDialogTest, EnterCalculatesFromAnyControlAndNeverClosesTheWindow)
{
    Click(CCalcDlg::kIdModeSpeed);
    const std::string listing = Shown(*CalcBySpeed({30, 60, 500, 200}));
    QWidget* const targets[] = {dlg->m_editResult,
                                dlg->m_editSpeed,
                                dlg->m_comboShutter->lineEdit(),
                                dlg->GetDlgItem(CCalcDlg::kIdCalculate),
                                dlg->m_radioSpeed,
                                dlg};
    for (QWidget* target : targets) {
        SCOPED_TRACE(target->metaObject()->className());
        SetOutput("earlier");
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(target, key);
            EXPECT_EQ(Output(), listing);
            SetOutput("earlier");
        }
        EXPECT_TRUE(dlg->isVisible());
    }
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(CalcDialogTest, EnterShowsTheMessageOfARefusedInput)
{
    dlg->m_editQuantum->setText("0");
    QTest::keyClick(dlg->m_editQuantum, Qt::Key_Return);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, "Неверный квант таймера");
    EXPECT_EQ(dlg->m_editQuantum->text().toStdString(), "0");
}

TEST_F(CalcDialogTest, DigitFieldsTakeDigitsOnlyWhileTheShutterBoxTakesAnyText)
{
    dlg->m_editSpeed->setEnabled(true);
    dlg->m_editSpeed->clear();
    QTest::keyClicks(dlg->m_editSpeed, "1a2-3 ");
    EXPECT_EQ(dlg->m_editSpeed->text().toStdString(), "123");

    dlg->m_comboShutter->lineEdit()->clear();
    QTest::keyClicks(dlg->m_comboShutter->lineEdit(), "x45");
    EXPECT_EQ(dlg->m_comboShutter->currentText().toStdString(), "x45");
}

TEST_F(CalcDialogTest, EscapeClosesTheCalculator)
{
    QTest::keyClick(dlg->m_editQuantum, Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

}  // namespace
