// The result page and its Finish, with the real shell services in a temporary
// working directory: the project folder, the source, the assembler, the folder
// window, the message and the end of the wizard.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <ctime>
#include <filesystem>
#include <memory>

#include "project/source/settings_summary.h"
#include "tests/wizard/finish_support.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/pages/result_page.h"

using namespace project;

namespace {

namespace fs = std::filesystem;
using finish_support::WaitFor;
using test_support::ReadWholeFile;

constexpr int kBack = CMasterDlg::kIdBack, kNext = CMasterDlg::kIdNext, kCancel = CMasterDlg::kIdCancel,
              kFinish = CMasterDlg::kIdFinish;

const char* const kNoAssembler =
    "Не удалось создать файл прошивки микроконтроллера IGNITION.HEX,\nт.к. отсутствует программа компилятор MPASM.EXE.";

std::string CurrentYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(local.tm_year + 1900);
}

}  // namespace

class ResultPage : public WizardFixture {
protected:
    void SetUp() override
    {
        inside = std::make_unique<ScopedCurrentDir>(work.path());
        WizardFixture::SetUp();
        ToResultPage();
    }
    void TearDown() override
    {
        WizardFixture::TearDown();
        inside.reset();
    }

    // A fresh wizard, walked to the result page with its start values.
    void Restart()
    {
        app->DestroyFrame();
        frame = app->CreateFrame();
        frame->show();
        ToResultPage();
    }
    void ToResultPage() { ShowPage(CMasterDlg::kPageResult); }
    CPage6* Page() const { return frame->m_pPage6; }
    QPlainTextEdit* SummaryBox() const { return Page()->Item<QPlainTextEdit>(CPage6::kIdSummary); }
    bool Closed() const { return !frame->isVisible() && frame->result() == QDialog::Rejected; }

    // The source in a project folder, compared with what the core writes.
    void ExpectSourceOfThisRun(const std::string& folder)
    {
        const std::string written = ReadWholeFile(work.path() / folder / "IGNITION.ASM");
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written, finish_support::ExpectedSource(written, app->WizardSettings, frame->Curves()));
        EXPECT_NE(written.find("." + CurrentYear() + ", "), std::string::npos);
    }
    void ExpectOneBox(const char* text)
    {
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, text);
        EXPECT_EQ(boxes.calls[0].caption, "Ошибка");
        EXPECT_EQ(boxes.calls[0].style, 0x10u);
        EXPECT_EQ(boxes.calls[0].owner, Page());
    }

    TempDir work;
    std::unique_ptr<ScopedCurrentDir> inside;
    finish_support::StandInPrograms programs;
};

TEST_F(ResultPage, ShowsTheGatheredSettingsWithCrLfInAReadOnlyBoxAndOffersBackAndFinish)
{
    EXPECT_EQ(Caption(), QString::fromUtf8("Сохранение результата"));
    EXPECT_TRUE(Button(kBack)->isVisible());
    EXPECT_FALSE(Button(kNext)->isVisible());
    EXPECT_FALSE(Button(kCancel)->isVisible());
    EXPECT_TRUE(Button(kFinish)->isVisible());
    EXPECT_TRUE(Button(kFinish)->hasFocus());
    EXPECT_EQ(Page()->Item<QLabel>(CPage6::kIdIntro)->text(),
              QString::fromUtf8("Все сведения необходимые для создания файлов с исходным текстом программы "
                                "(ignition.asm) \nи прошивки микроконтроллера (ignition.hex) собраны."));

    const std::string summary = BuildSettingsSummary(app->WizardSettings, frame->Curves());
    std::string withoutCr = Page()->m_strSummary;
    std::erase(withoutCr, '\r');
    EXPECT_EQ(withoutCr, summary);
    EXPECT_EQ(Page()->m_strSummary.find("\n\n"), std::string::npos);  // every LF got its CR
    EXPECT_EQ(std::ranges::count(Page()->m_strSummary, '\r'), 16);
    // One line of the box per line of the summary; the box cannot be edited.
    EXPECT_EQ(SummaryBox()->toPlainText(), QString::fromStdString(summary));
    EXPECT_EQ(SummaryBox()->blockCount(), 17);
    EXPECT_TRUE(SummaryBox()->isReadOnly());
    SummaryBox()->setFocus();
    QTest::keyClicks(SummaryBox(), "x");
    EXPECT_EQ(SummaryBox()->toPlainText(), QString::fromStdString(summary));
}

TEST_F(ResultPage, TheSummaryFollowsAChangeMadeAfterGoingBack)
{
    const std::string before = Page()->m_strSummary;
    EXPECT_NE(before.find("дополнительная функция 1 - ДВИГАТЕЛЬ-СТОП\r\n"), std::string::npos);
    Back();
    frame->m_pPage5->m_cbFunction1->setCurrentIndex(NONE);
    Next();
    EXPECT_NE(Page()->m_strSummary.find("дополнительная функция 1 - ОТСУТСТВУЕТ\r\n"), std::string::npos);
    EXPECT_EQ(Page()->m_strSummary.find("ДВИГАТЕЛЬ-СТОП"), std::string::npos);
}

TEST_F(ResultPage, FinishWithoutAssemblerWritesTheSourceIntoTheFirstFreeFolderOpensItAndReportsTheAssembler)
{
    struct Case {
        std::vector<const char*> folders, files;
        const char* expected;
    };
    const Case cases[] = {
        {{}, {}, "IGN_0001"},
        {{"IGN_0001", "IGN_0003"}, {}, "IGN_0002"},
        {{}, {"IGN_0001"}, "IGN_0002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        for (const fs::directory_entry& entry : fs::directory_iterator(work.path()))
            fs::remove_all(entry.path());
        for (const char* folder : c.folders)
            fs::create_directory(work.path() / folder);
        for (const char* file : c.files)
            std::ofstream(work.path() / file) << "taken";
        boxes.calls.clear();
        Restart();
        const std::string opened = programs.FoldersOpened();

        Click(kFinish);

        ExpectSourceOfThisRun(c.expected);
        const std::string folder = (work.path() / c.expected).string();
        EXPECT_TRUE(WaitFor([&] { return programs.FoldersOpened() == opened + folder + "\n"; }))
            << programs.FoldersOpened();
        ExpectOneBox(kNoAssembler);
        EXPECT_TRUE(Closed());
        EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()),
                  static_cast<long>(c.folders.size() + c.files.size() + 1));
    }
}

TEST_F(ResultPage, FinishStartsTheAssemblerInTheWorkingDirectoryAndRemovesItsDebuggerFile)
{
    programs.PutRecordingAssembler(work.path());
    Click(kFinish);

    EXPECT_EQ(programs.AssemblerCommandLines(), "/e- /l- /q+ .\\IGN_0001\\ignition\n");
    EXPECT_TRUE(fs::exists(work.path() / "IGN_0001/IGNITION.ASM"));
    EXPECT_FALSE(fs::exists(work.path() / "IGN_0001/IGNITION.COD"));
    EXPECT_TRUE(WaitFor([&] { return !programs.FoldersOpened().empty(); }));
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(Closed());
}

TEST_F(ResultPage, WhileFinishWaitsTheWindowAnswersButNeitherASecondFinishNorACancelActs)
{
    programs.PutRecordingAssembler(work.path(), true);
    bool tried = false;
    QTimer whileWaiting;
    QObject::connect(&whileWaiting, &QTimer::timeout, [&] {
        if (tried || programs.AssemblerCommandLines().empty())
            return;
        tried = true;
        EXPECT_FALSE(frame->isEnabled());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        Click(kFinish);
        Click(kBack);
        QTest::keyClick(frame, Qt::Key_Escape);
        frame->close();  // the close box
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(frame->m_nCurPage, CMasterDlg::kPageResult);
        programs.ReleaseAssembler();
    });
    whileWaiting.start(20);

    Click(kFinish);

    EXPECT_TRUE(tried);
    EXPECT_EQ(programs.AssemblerCommandLines(), "/e- /l- /q+ .\\IGN_0001\\ignition\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 2);  // and MPASM.EXE
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ResultPage, AnAssemblerThatFailsIsReportedWithWhatItPrinted)
{
    finish_support::WriteScript(work.path() / "MPASM.EXE",
                                "#!/bin/sh\necho 'IGNITION.ASM:12: error: unknown opcode' >&2\nexit 1\n");
    Click(kFinish);

    ExpectOneBox(
        "Не удалось создать файл прошивки микроконтроллера IGNITION.HEX,\n"
        "т.к. программа компилятор MPASM.EXE завершилась с ошибками.\n\n"
        "Последние строки вывода компилятора (IGN_0001/IGNITION.LOG):\n"
        "IGNITION.ASM:12: error: unknown opcode");
    ExpectSourceOfThisRun("IGN_0001");
    EXPECT_EQ(ReadWholeFile(work.path() / "IGN_0001/IGNITION.LOG"), "IGNITION.ASM:12: error: unknown opcode\n");
    EXPECT_TRUE(WaitFor([&] { return !programs.FoldersOpened().empty(); }));
    EXPECT_TRUE(Closed());
}

TEST_F(ResultPage, WithTheAdapterAsAssemblerFinishLeavesTheFirmwareImage)
{
    fs::copy_file(MPASM_ADAPTER, work.path() / "MPASM.EXE");
    Click(kFinish);

    const fs::path project = work.path() / "IGN_0001";
    EXPECT_TRUE(WaitFor([&] { return fs::exists(project / "IGNITION.HEX"); }));
    EXPECT_FALSE(fs::exists(project / "IGNITION.COD"));
    EXPECT_FALSE(fs::exists(project / "IGNITION.lst"));
    EXPECT_EQ(ReadWholeFile(project / "IGNITION.HEX").substr(0, 1), ":");
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(Closed());
}

TEST_F(ResultPage, AWriterFailureStopsBeforeTheAssemblerAndTheFolderWindow)
{
    programs.PutRecordingAssembler(work.path());
    app->WizardSettings.McuType = 2;  // no such microcontroller: the writer fails
    Click(kFinish);

    ExpectOneBox("Не удалось создать исходный текст программы");
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(fs::is_directory(work.path() / "IGN_0001"));  // what was created stays
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(programs.AssemblerCommandLines(), "");
    EXPECT_EQ(programs.FoldersOpened(), "");
}

TEST_F(ResultPage, WhenEveryNumberIsTakenNoFolderIsCreated)
{
    // Plain files count as taken like folders do, and are much quicker to
    // create and remove; the first and the last number are folders.
    for (int number = 1; number <= 9999; ++number) {
        char name[16];
        std::snprintf(name, sizeof name, "IGN_%.4i", number);
        if (number == 1 || number == 9999)
            fs::create_directory(work.path() / name);
        else
            std::ofstream(work.path() / name) << "";
    }
    programs.PutRecordingAssembler(work.path());
    Click(kFinish);

    ExpectOneBox("Не удалось создать директорию для проекта");
    EXPECT_TRUE(Closed());
    EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 10000);
    EXPECT_FALSE(fs::exists(work.path() / "IGN_0001/IGNITION.ASM"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(programs.AssemblerCommandLines(), "");
    EXPECT_EQ(programs.FoldersOpened(), "");
}

TEST_F(ResultPage, EscapeClosesTheWizardWithoutWritingAnything)
{
    programs.PutRecordingAssembler(work.path());
    QTest::keyClick(frame->focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(Closed());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 1);  // MPASM.EXE
    EXPECT_EQ(programs.AssemblerCommandLines(), "");
    EXPECT_EQ(programs.FoldersOpened(), "");
    EXPECT_TRUE(boxes.calls.empty());
}
