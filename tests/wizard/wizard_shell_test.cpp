#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/support/window_checks.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/pages/curve_page.h"
#include "wizard/pages/functions_page.h"
#include "wizard/pages/intro_pages.h"

using namespace project;

namespace {

constexpr int kFirst = CIntroPage::kIdFirst, kSecond = CIntroPage::kIdSecond;
constexpr int kBack = CMasterDlg::kIdBack, kNext = CMasterDlg::kIdNext, kCancel = CMasterDlg::kIdCancel,
              kFinish = CMasterDlg::kIdFinish;

// What the frame shows on each of the eight pages.
struct ExpectedFrame {
    const char* caption;
    bool back, next, cancel, finish;
    int focus;
};
const ExpectedFrame kPages[CMasterDlg::kPageCount] = {
    {"Мастер программы зажигания 2.0", false, true, true, false, kNext},
    {"Микроконтроллер", true, true, true, false, kNext},
    {"Конфигурация шторки-модулятора", true, true, true, false, kNext},
    {"График опережения зажигания по умолчанию", true, true, true, false, kNext},
    {"График опережения зажигания 1", true, true, true, false, kNext},
    {"График опережения зажигания 2", true, true, true, false, kNext},
    {"Дополнительные функции", true, true, true, false, kNext},
    {"Сохранение результата", true, false, false, true, kFinish},
};

}  // namespace

class WizardShell : public WizardFixture {
protected:
    void ExpectPage(int page)
    {
        SCOPED_TRACE(page);
        const ExpectedFrame& want = kPages[page];
        EXPECT_EQ(frame->m_nCurPage, page);
        EXPECT_EQ(Caption(), QString::fromUtf8(want.caption));
        EXPECT_EQ(Button(kBack)->isVisible(), want.back);
        EXPECT_EQ(Button(kNext)->isVisible(), want.next);
        EXPECT_EQ(Button(kCancel)->isVisible(), want.cancel);
        EXPECT_EQ(Button(kFinish)->isVisible(), want.finish);
        EXPECT_TRUE(Button(want.focus)->hasFocus());
        for (int other = 0; other < CMasterDlg::kPageCount; ++other)
            EXPECT_EQ(frame->m_apPages[other]->isVisible(), other == page) << "page " << other;
        EXPECT_TRUE(frame->isVisible());
    }
};

TEST_F(WizardShell, StartsOnTheWelcomePageWithTheVersionInItsCaptionAndText)
{
    ExpectPage(0);
    EXPECT_NE(Caption(), "Master");
    const auto* text = frame->m_apPages[CMasterDlg::kPageWelcome]->Item<QLabel>(CIntroPage::kIdText);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().endsWith(QString::fromUtf8("\n\n\nВерсия зажигания 2.0.\n")));
    EXPECT_TRUE(text->text().contains(QString::fromUtf8("характеристик УОЗ и \nдо двух")));
}

TEST_F(WizardShell, NextAndBackWalkAllEightPagesWithEachPagesFrameState)
{
    for (int page = 1; page < CMasterDlg::kPageCount; ++page) {
        Next();
        ExpectPage(page);
    }
    // The last page has no visible Next; the frame does not go past it.
    frame->GoNext();
    ExpectPage(CMasterDlg::kPageCount - 1);
    for (int page = CMasterDlg::kPageCount - 2; page >= 0; --page) {
        Back();
        ExpectPage(page);
    }
    frame->GoBack();
    ExpectPage(0);
}

TEST_F(WizardShell, GoingForwardAndBackShowsTheEarlierPagesState)
{
    ShowPage(CMasterDlg::kPageCurveDefault);
    ExpectPage(CMasterDlg::kPageCurveDefault);
    Back();
    ExpectPage(CMasterDlg::kPageModulator);
    Next();
    Next();
    Back();
    ExpectPage(CMasterDlg::kPageCurveDefault);
}

TEST_F(WizardShell, PagesSetTheirStartValuesWhenTheFrameIsCreated)
{
    // Whatever the record held before, creating the pages sets the start values.
    app->DestroyFrame();
    app->WizardSettings = {1, 1, 0, 0};
    frame = app->CreateFrame();
    EXPECT_EQ(app->WizardSettings.McuType, 0);
    EXPECT_EQ(app->WizardSettings.ModulatorType, 0);
    EXPECT_EQ(app->WizardSettings.Function1, ENGINE_STOP);
    EXPECT_EQ(app->WizardSettings.Function2, WARMING_SPARK);
    for (int page : {CMasterDlg::kPageMcu, CMasterDlg::kPageModulator}) {
        EXPECT_TRUE(PageButton(page, CIntroPage::kIdFirst)->isChecked());
        EXPECT_FALSE(PageButton(page, CIntroPage::kIdSecond)->isChecked());
    }
}

TEST_F(WizardShell, RadioButtonsWriteTheirFieldAtTheClickAndTheChoiceSurvivesNavigation)
{
    struct Case {
        int page;
        std::int32_t WizardSettings::*field;
    };
    for (const Case c : {Case{CMasterDlg::kPageMcu, &WizardSettings::McuType},
                         Case{CMasterDlg::kPageModulator, &WizardSettings::ModulatorType}}) {
        SCOPED_TRACE(c.page);
        ShowPage(c.page);
        QTest::mouseClick(PageButton(c.page, kSecond), Qt::LeftButton);
        EXPECT_EQ(app->WizardSettings.*c.field, 1);
        EXPECT_FALSE(PageButton(c.page, kFirst)->isChecked());
        EXPECT_TRUE(PageButton(c.page, kSecond)->isChecked());
        // Clicking the marked button again changes nothing.
        QTest::mouseClick(PageButton(c.page, kSecond), Qt::LeftButton);
        EXPECT_EQ(app->WizardSettings.*c.field, 1);
        EXPECT_TRUE(PageButton(c.page, kSecond)->isChecked());

        ShowPage(CMasterDlg::kPageWelcome);
        ShowPage(c.page + 1);
        Back();
        EXPECT_EQ(app->WizardSettings.*c.field, 1);
        EXPECT_TRUE(PageButton(c.page, kSecond)->isChecked());
        EXPECT_FALSE(PageButton(c.page, kFirst)->isChecked());

        QTest::mouseClick(PageButton(c.page, kFirst), Qt::LeftButton);
        EXPECT_EQ(app->WizardSettings.*c.field, 0);
        EXPECT_TRUE(PageButton(c.page, kFirst)->isChecked());
        EXPECT_FALSE(PageButton(c.page, kSecond)->isChecked());
    }
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(WizardShell, EnterDoesNothingOnAnyPage)
{
    for (int page = 0; page < CMasterDlg::kPageCount; ++page) {
        SCOPED_TRACE(page);
        for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
            // At the focused button (Next, or Finish on the last page), at the
            // frame, and at its window as the system delivers keys.
            QTest::keyClick(frame->focusWidget(), static_cast<Qt::Key>(key));
            QTest::keyClick(frame, static_cast<Qt::Key>(key));
            QTest::keyClick(frame->windowHandle(), static_cast<Qt::Key>(key));
        }
        ExpectPage(page);
        if (page + 1 < CMasterDlg::kPageCount)
            Next();
    }
}

TEST_F(WizardShell, EnterChoosesTheHighlightedItemOfAnOpenListAndStaysOnThePage)
{
    struct List {
        int page, id;
    };
    const List lists[] = {
        {CMasterDlg::kPageCurveDefault, CPage4::kIdPreset},   {CMasterDlg::kPageCurveDefault, CPage4::kIdFirstAngle},
        {CMasterDlg::kPageCurve2, CPage4::kIdFirstAngle + 4}, {CMasterDlg::kPageFunctions, CPage5::kIdFunction1},
        {CMasterDlg::kPageFunctions, CPage5::kIdFunction2},
    };
    for (const List& list : lists) {
        SCOPED_TRACE(testing::Message() << "page " << list.page << ", list " << list.id);
        ShowPage(list.page);
        auto* combo = frame->m_apPages[list.page]->Item<QComboBox>(list.id);
        const int before = combo->currentIndex();
        QSignalSpy chosen(combo, &QComboBox::activated);
        combo->showPopup();
        QWindow* popup = combo->view()->window()->windowHandle();
        ASSERT_TRUE(combo->view()->isVisible());
        ASSERT_NE(popup, nullptr);
        // Key presses as the system delivers them, to the open list's window.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        EXPECT_FALSE(combo->view()->isVisible());
        EXPECT_EQ(combo->currentIndex(), before + 1);
        EXPECT_EQ(chosen.count(), 1);
        EXPECT_EQ(frame->m_nCurPage, list.page);
        EXPECT_TRUE(frame->isVisible());
    }
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(WizardShell, EnterClosesAMessageBoxAndTheWizardStaysOnItsPage)
{
    ShowPage(CMasterDlg::kPageFunctions);
    frame->m_pPage5->m_cbFunction2->setCurrentIndex(frame->m_pPage5->m_cbFunction1->currentIndex());
    platform::SetMessageBoxAnswerer({});  // a real box this time
    bool closedByEnter = false;
    QString text;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        text = box->text();
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        closedByEnter = !box->isVisible();
        if (!closedByEnter)
            box->reject();
    });
    Next();
    EXPECT_EQ(text, QString::fromUtf8("Выбор двух одинаковых функций не допускается"));
    EXPECT_TRUE(closedByEnter);
    EXPECT_EQ(frame->m_nCurPage, CMasterDlg::kPageFunctions);
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(WizardShell, TheFrameIsAFixedSizeWindowWithItsIconAndOnlyAMinimiseBox)
{
    ExpectFixedDialogWindow(*frame, true);
}

TEST_F(WizardShell, EscapeCloseBoxAndCancelEndTheRunOnAnyPageAndWriteNothing)
{
    TempDir dir;
    ScopedCurrentDir inside(dir.path());
    enum class Way { Escape, CloseBox, CancelButton };
    for (Way way : {Way::Escape, Way::CloseBox, Way::CancelButton}) {
        for (int page = 0; page < CMasterDlg::kPageCount; ++page) {
            SCOPED_TRACE(page);
            // The last page has Finish in Cancel's place; Finish generates.
            if (way == Way::CancelButton && page == CMasterDlg::kPageCount - 1)
                continue;
            app->DestroyFrame();
            frame = app->CreateFrame();
            frame->show();
            ShowPage(page);
            if (way == Way::Escape)
                QTest::keyClick(frame->focusWidget(), Qt::Key_Escape);
            else if (way == Way::CloseBox)
                frame->close();
            else
                Click(kCancel);
            EXPECT_FALSE(frame->isVisible());
            EXPECT_EQ(frame->result(), QDialog::Rejected);
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(boxes.calls.empty());
}
