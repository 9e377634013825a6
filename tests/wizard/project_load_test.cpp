// Starting from an earlier project: the welcome page's load button and the
// command line put the project's choices on every page, a refusal is told and
// changes nothing, and Finish right after a load writes the same source again,
// into a new folder.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/cp1251.h"
#include "platform/format.h"
#include "platform/widgets/dialog_builder.h"
#include "project/curves/angle_tables.h"
#include "project/curves/curve_graph.h"
#include "project/curves/table_builder.h"
#include "project/source/project_reader.h"
#include "tests/wizard/finish_support.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/app/project_file_dialog.h"
#include "wizard/pages/intro_pages.h"

using namespace project;

namespace {

namespace fs = std::filesystem;
using test_support::ReadWholeFile;

constexpr int kWelcome = CMasterDlg::kPageWelcome, kMcu = CMasterDlg::kPageMcu, kModulator = CMasterDlg::kPageModulator,
              kFunctions = CMasterDlg::kPageFunctions, kResult = CMasterDlg::kPageResult;
constexpr int kFirst = CIntroPage::kIdFirst, kSecond = CIntroPage::kIdSecond;
constexpr QRgb kOrange = 0xFF8000;

using Enabled = std::array<bool, kSpeedPointCount>;

// A project that differs from the start on every page: the second controller
// and shutter; on the default curve a preset with an angle at every point
// (its start preset ends in "нет"); on curve 1 such a preset changed by hand
// at 1000 rpm; on curve 2 its start preset with "нет" from 5000 rpm on; two
// other functions.
ProjectChoices ChangedProject()
{
    ProjectChoices project;
    project.settings = {1, 1, PROTECT_2000, OVERRUN_4000};
    project.curveDefault = {5, g_PresetAngleIndex[5], {}};
    project.curve1 = {7, g_PresetAngleIndex[7], {}};
    project.curve1.m_nAngleIndex[0] += 1;
    project.curve2 = {2, g_PresetAngleIndex[2], {}};
    for (int point = 4; point < kSpeedPointCount; ++point)
        project.curve2.m_nAngleIndex[point] = 0;
    return project;
}

// Which angle lists each curve of ChangedProject() leaves enabled.
const Enabled kAllEnabled = {true, true, true, true, true, true, true, true, true};
const Enabled kNoneFrom5000 = {true, true, true, true, true, false, false, false, false};

// Writes the project's source into folder as a finished run did, some time ago.
void WriteProject(const fs::path& folder, ProjectChoices project)
{
    fs::create_directories(folder);
    for (CurveState* curve : {&project.curveDefault, &project.curve1, &project.curve2})
        curve->m_strTable = BuildTableText(curve->m_nAngleIndex);
    std::tm written{};
    written.tm_year = 2021 - 1900;
    written.tm_mon = 4;
    written.tm_mday = 17;
    written.tm_hour = 9;
    ASSERT_EQ(WriteIgnitionSource((folder / kSourceFileName).string(), project.settings,
                                  {&project.curveDefault, &project.curve1, &project.curve2}, written),
              1);
}

// Edits one instruction of the firmware body in the folder's source, as a
// user might by hand; returns the number of the edited line.
std::size_t EditByHand(const fs::path& folder)
{
    const fs::path file = folder / kSourceFileName;
    std::string source = ReadWholeFile(file);
    const std::string from = "    movlw   .239", to = "    movlw   .200";
    const std::size_t at = source.find(from);
    source.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary) << source;
    return static_cast<std::size_t>(std::count(source.begin(), source.begin() + at, '\n')) + 1;
}

// A source without its date line, which is all that a new run may change.
std::string WithoutDateLine(const std::string& source)
{
    const std::string label = platform::Utf8ToCp1251("; Дата: ").bytes;
    const std::size_t at = source.find(label);
    if (at == std::string::npos)
        return source;
    return source.substr(0, at) + source.substr(source.find('\n', at) + 1);
}

}  // namespace

class ProjectLoad : public WizardFixture {
protected:
    void SetUp() override
    {
        inside = std::make_unique<ScopedCurrentDir>(work.path());
        programs.PutRecordingAssembler(work.path());
        WizardFixture::SetUp();
    }
    void TearDown() override
    {
        WizardFixture::TearDown();
        inside.reset();
    }

    void ClickLoad() { QTest::mouseClick(PageButton(kWelcome, CPage1::kIdLoadProject), Qt::LeftButton); }
    CPage4* CurvePage(int role) const
    {
        return static_cast<CPage4*>(frame->m_apPages[CMasterDlg::kPageCurveDefault + role]);
    }

    // Everything the pages show and the settings hold, to compare before and after.
    std::vector<int> Shown() const
    {
        const WizardSettings& settings = app->WizardSettings;
        std::vector<int> shown = {frame->m_nCurPage, settings.McuType, settings.ModulatorType, settings.Function1,
                                  settings.Function2};
        for (int page : {kMcu, kModulator})
            for (int id : {kFirst, kSecond})
                shown.push_back(PageButton(page, id)->isChecked());
        for (int role = 0; role < 3; ++role) {
            shown.push_back(CurvePage(role)->m_cbPreset->currentIndex());
            for (const QComboBox* list : CurvePage(role)->m_cbAngle) {
                shown.push_back(list->currentIndex());
                shown.push_back(list->isEnabled());
            }
        }
        shown.push_back(frame->m_pPage5->m_cbFunction1->currentIndex());
        shown.push_back(frame->m_pPage5->m_cbFunction2->currentIndex());
        return shown;
    }

    // The curve page shown: its lists hold the curve, and the graph has a
    // marker at each point with an angle and nothing orange in a "нет" column.
    void ExpectCurveShown(const CurveState& curve, const Enabled& enabled)
    {
        const CPage4* page = static_cast<CPage4*>(frame->CurrentPage());
        SCOPED_TRACE(page->m_strCaption);
        EXPECT_EQ(page->m_cbPreset->currentIndex(), curve.m_nPreset);
        const QRect box = page->Item<QWidget>(CPage4::kIdGraph)->geometry();
        const CurveGraph graph(box.x(), box.y(), box.width(), box.height(), platform::DialogUnitsOf(page->font()));
        const QImage image = frame->CurrentPage()->grab().toImage();
        for (int p = 0; p < kSpeedPointCount; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(page->m_cbAngle[p]->currentIndex(), curve.m_nAngleIndex[p]);
            EXPECT_EQ(page->m_cbAngle[p]->isEnabled(), enabled[p]);
            const std::string label = g_SpeedPoints[p].labels[curve.m_nAngleIndex[p]];
            const int x = graph.Column(p + 1);
            if (label == "нет") {
                int orange = 0;
                for (int y = graph.Top(); y < graph.Bottom(); ++y)
                    orange += (image.pixel(x, y) & 0xFFFFFF) == kOrange ? 1 : 0;
                EXPECT_EQ(orange, 0);
            } else {
                EXPECT_EQ(image.pixel(x, graph.Row(std::strtod(label.c_str(), nullptr))) & 0xFFFFFF, kOrange);
            }
        }
    }

    TempDir work;
    std::unique_ptr<ScopedCurrentDir> inside;
    finish_support::StandInPrograms programs;
};

TEST_F(ProjectLoad, TheLoadButtonStandsUnderTheWholeWelcomeTextInTheLookOfTheFramesButtons)
{
    const CPage1* welcome = frame->m_pPage1;
    const auto* button = welcome->Item<QPushButton>(CPage1::kIdLoadProject);
    const auto* text = welcome->Item<QLabel>(CIntroPage::kIdText);
    ASSERT_TRUE(button && text);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QString::fromUtf8("Загрузить проект…"));
    EXPECT_EQ(button->font(), Button(CMasterDlg::kIdNext)->font());
    EXPECT_GE(button->width(), button->sizeHint().width());
    EXPECT_TRUE(welcome->rect().contains(button->geometry()));
    EXPECT_GE(button->geometry().top(), text->geometry().bottom());
    EXPECT_LE(text->heightForWidth(text->width()), text->height());  // the text keeps all its lines
}

TEST_F(ProjectLoad, EveryPageShowsTheLoadedChoicesAndFinishWritesTheSameSourceIntoANewFolder)
{
    const ProjectChoices project = ChangedProject();
    WriteProject(work.path() / "IGN_0001", project);
    const std::string loaded = ReadWholeFile(work.path() / "IGN_0001" / kSourceFileName);
    chooser.answer = (work.path() / "IGN_0001").string();

    ClickLoad();
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(frame->m_nCurPage, kMcu);
    const WizardSettings& settings = app->WizardSettings;
    EXPECT_EQ(std::vector<int>({settings.McuType, settings.ModulatorType, settings.Function1, settings.Function2}),
              std::vector<int>({1, 1, PROTECT_2000, OVERRUN_4000}));

    // Stepping through as usual, each page shows its part of the project.
    for (int page : {kMcu, kModulator}) {
        EXPECT_FALSE(PageButton(page, kFirst)->isChecked()) << page;
        EXPECT_TRUE(PageButton(page, kSecond)->isChecked()) << page;
        Next();
    }
    ExpectCurveShown(project.curveDefault, kAllEnabled);
    Next();
    ExpectCurveShown(project.curve1, kAllEnabled);
    Next();
    ExpectCurveShown(project.curve2, kNoneFrom5000);
    Next();
    ASSERT_EQ(frame->m_nCurPage, kFunctions);
    const CPage5* functions = frame->m_pPage5;
    EXPECT_EQ(functions->m_cbFunction1->currentIndex(), PROTECT_2000);
    EXPECT_EQ(functions->m_cbFunction2->currentIndex(), OVERRUN_4000);
    EXPECT_EQ(functions->Item<QLabel>(CPage5::kIdInfo1)->text(), QString::fromUtf8(g_strInfoProtect));
    EXPECT_EQ(functions->Item<QLabel>(CPage5::kIdInfo2)->text(), QString::fromUtf8(g_strInfoOverrun));
    Next();

    ASSERT_EQ(frame->m_nCurPage, kResult);
    Click(CMasterDlg::kIdFinish);
    EXPECT_TRUE(boxes.calls.empty());
    const std::string written = ReadWholeFile(work.path() / "IGN_0002" / kSourceFileName);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(WithoutDateLine(written), WithoutDateLine(loaded));
    EXPECT_NE(written, loaded);  // the new date
    EXPECT_EQ(ReadWholeFile(work.path() / "IGN_0001" / kSourceFileName), loaded);
}

TEST_F(ProjectLoad, ARefusedProjectIsToldInABoxAndChangesNothing)
{
    const fs::path damaged = work.path() / "IGN_0003";
    WriteProject(damaged, ChangedProject());
    fs::resize_file(damaged / kSourceFileName, fs::file_size(damaged / kSourceFileName) - 4);  // cut the END line
    fs::create_directory(work.path() / "IGN_0004");

    // A choice made before the load stays.
    Next();
    QTest::mouseClick(PageButton(kMcu, kSecond), Qt::LeftButton);
    Back();
    const std::vector<int> before = Shown();

    const std::string refused[] = {damaged.string(), (work.path() / "IGN_0004").string(),
                                   (work.path() / "IGN_0099").string()};
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        boxes.calls.clear();
        chooser.answer = path;
        ClickLoad();
        ASSERT_EQ(boxes.calls.size(), 1u);
        const platform::MessageBoxCall& box = boxes.calls.front();
        EXPECT_EQ(box.caption, "Ошибка");
        EXPECT_EQ(box.style, platform::kMbIconStop);
        EXPECT_EQ(box.owner, frame->m_pPage1);
        EXPECT_FALSE(box.text.empty());
        EXPECT_EQ(box.text, ReadProjectSource(path).error());
        EXPECT_EQ(Shown(), before);
    }
}

// An edited source is named with the line that differs before anything
// changes; "No" keeps every page as it was, "Yes" shows its choices, and
// Finish makes a new project from them without the edit, leaving the edited
// one as it is.
TEST_F(ProjectLoad, AHandEditedSourceIsNamedAndLoadsOnlyWhenTheUserGoesOn)
{
    const fs::path edited = work.path() / "IGN_0001";
    WriteProject(edited, ChangedProject());
    const std::string unedited = ReadWholeFile(edited / kSourceFileName);
    const std::size_t line = EditByHand(edited);
    const std::string editedBytes = ReadWholeFile(edited / kSourceFileName);
    chooser.answer = edited.string();
    const std::vector<int> before = Shown();

    for (const int answer : {platform::kIdNo, platform::kIdYes}) {
        SCOPED_TRACE(answer);
        boxes.calls.clear();
        boxes.answer = answer;
        ClickLoad();
        ASSERT_EQ(boxes.calls.size(), 1u);
        const platform::MessageBoxCall& box = boxes.calls.front();
        EXPECT_EQ(box.style, platform::kMbYesNo | platform::kMbIconQuestion);
        EXPECT_EQ(box.owner, frame->m_pPage1);
        for (const std::string& says :
             {"«" + (edited / kSourceFileName).string() + "» изменён вручную", std::string("1 строка отличается"),
              "строка " + std::to_string(line) + ": ", std::string("«    movlw   .200» вместо «    movlw   .239»"),
              std::string("«Готово»")})
            EXPECT_NE(box.text.find(says), std::string::npos) << says << "\n" << box.text;
        if (answer == platform::kIdNo)
            EXPECT_EQ(Shown(), before);
    }
    ASSERT_EQ(frame->m_nCurPage, kMcu);
    EXPECT_EQ(app->WizardSettings.Function1, PROTECT_2000);
    while (frame->m_nCurPage != kResult)
        Next();
    Click(CMasterDlg::kIdFinish);
    EXPECT_EQ(boxes.calls.size(), 1u);  // the question only: Finish made its project
    EXPECT_EQ(WithoutDateLine(ReadWholeFile(work.path() / "IGN_0002" / kSourceFileName)), WithoutDateLine(unedited));
    EXPECT_EQ(ReadWholeFile(edited / kSourceFileName), editedBytes);
}

// A project an earlier version made is no edit: it loads without a question.
TEST_F(ProjectLoad, AProjectOfAnEarlierVersionLoadsWithoutAQuestion)
{
    for (const char* version : {"earlier_rule", "measured_count"}) {
        SCOPED_TRACE(version);
        const fs::path folder = work.path() / version;
        fs::copy(fs::path(EARLIER_FIXTURES) / version, folder);
        chooser.answer = folder.string();
        while (frame->m_nCurPage != kWelcome)
            Back();
        ClickLoad();
        EXPECT_TRUE(boxes.calls.empty());
        EXPECT_EQ(frame->m_nCurPage, kMcu);
    }
}

TEST_F(ProjectLoad, CancellingTheQuestionChangesNothing)
{
    const std::vector<int> before = Shown();
    chooser.answer.reset();
    ClickLoad();
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(Shown(), before);
}

// Flintara PATH: the wizard runs with the project loaded, or, for a path that
// is not a project, after the message, as usual.
TEST(ProjectOnCommandLine, StartsWithTheProjectLoadedOrWithTheMessage)
{
    TempDir work;
    const ScopedCurrentDir inside(work.path());
    WriteProject(work.path() / "IGN_0003", ChangedProject());
    WriteProject(work.path() / "IGN_0004", ChangedProject());
    EditByHand(work.path() / "IGN_0004");

    struct Case {
        const char* path;
        bool loads;
        int answer = platform::kIdNo;  // to the question an edited source asks
    };
    const Case cases[] = {{"IGN_0003", true},
                          {"IGN_0003/IGNITION.ASM", true},
                          {"IGN_0030", false},
                          {"IGN_0004", true, platform::kIdYes},
                          {"IGN_0004", false, platform::kIdNo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.answer == platform::kIdYes ? ", yes" : ""));
        MessageBoxRecorder boxes;
        boxes.answer = c.answer;
        const bool edited = std::string(c.path) == "IGN_0004";
        FakeProjectChooser chooser;
        FakeCurveFileChooser curveFiles;
        CMasterApp app("project_load_tests", chooser, curveFiles);
        int page = -1;
        std::int32_t mcu = -1;
        bool shown = false;
        // The start loads its project once the frame runs; look after that, then close.
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                page = app.m_pMasterDlg->m_nCurPage;
                mcu = app.WizardSettings.McuType;
                shown = app.m_pMasterDlg->isVisible();
                app.m_pMasterDlg->CloseWizard();
            });
        });
        EXPECT_FALSE(app.InitInstance(c.path));

        EXPECT_TRUE(shown);
        EXPECT_EQ(page, c.loads ? kMcu : kWelcome);
        EXPECT_EQ(mcu, c.loads ? 1 : 0);
        ASSERT_EQ(boxes.calls.size(), c.loads && !edited ? 0u : 1u);
        if (edited) {
            EXPECT_EQ(boxes.calls.front().style, platform::kMbYesNo | platform::kMbIconQuestion);
        } else if (!c.loads) {
            EXPECT_EQ(boxes.calls.front().caption, "Ошибка");
            EXPECT_EQ(boxes.calls.front().text, ReadProjectSource(c.path).error());
        }
        EXPECT_EQ(chooser.asked, 0);
    }
}

// The dialog behind the load button takes a project's folder as well as its
// source, and nothing when cancelled.
TEST(ProjectFileDialogTest, TakesTheFolderOrTheSourceChosen)
{
    TempDir work;
    const ScopedCurrentDir inside(work.path());
    WriteProject(work.path() / "IGN_0001", ChangedProject());
    const fs::path folder = work.path() / "IGN_0001";
    const fs::path source = folder / kSourceFileName;

    struct Case {
        const char* what;
        fs::path select;  // empty: cancel
    };
    const Case cases[] = {{"the folder", folder}, {"the source", source}, {"cancelled", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(fs::equivalent(dialog->directory().absolutePath().toStdString(), work.path()));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (c.select.empty()) {
                QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
                return;
            }
            dialog->selectFile(QString::fromStdString(c.select.string()));
            QPushButton* open = buttons->button(QDialogButtonBox::Open);
            EXPECT_TRUE(QTest::qWaitFor([open] { return open->isEnabled(); }));
            QTest::mouseClick(open, Qt::LeftButton);
            if (QApplication::activeModalWidget() == dialog)
                dialog->reject();  // not taken: end the dialog so that the test goes on
        });
        ProjectFileDialog chooser;
        const std::optional<std::string> chosen = chooser.ChooseProject(nullptr);
        ASSERT_EQ(chosen.has_value(), !c.select.empty());
        if (chosen) {
            EXPECT_TRUE(fs::equivalent(*chosen, c.select)) << *chosen;
        }
    }
}

// While the wizard runs, Enter in the file name field of the dialog opens what
// was typed, as in any file dialog, though the wizard's own windows ignore it.
TEST_F(ProjectLoad, EnterInTheDialogsNameFieldTakesTheTypedSource)
{
    WriteProject(work.path() / "IGN_0001", ChangedProject());
    const fs::path source = work.path() / "IGN_0001" / kSourceFileName;
    bool typed = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->setText(QString::fromStdString(source.string()));  // typed at once: no completion list opens
        typed = true;
        QTest::keyClick(name, Qt::Key_Return);
        if (QApplication::activeModalWidget() == dialog)
            dialog->reject();  // Enter was swallowed: end the dialog so that the test goes on
    });
    ProjectFileDialog chooser;
    const std::optional<std::string> chosen = chooser.ChooseProject(frame);
    EXPECT_TRUE(typed);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(fs::equivalent(*chosen, source)) << *chosen;
}

// A curve changed by hand is the user's own, named with the preset it came
// from: so it shows after loading a project of any version (the earlier ones
// wrote the preset's name alone), so Finish writes it, and so it shows again
// after that project is loaded in turn.
TEST_F(ProjectLoad, ACurveChangedByHandKeepsItsNameThroughFinishAndAReloadFromEveryVersion)
{
    const CurveState expected[3] = {{1, {15, 27, 28, 24, 22, 20, 17, 0, 0}, {}},
                                    {0, {9, 17, 20, 18, 0, 0, 0, 0, 0}, {}},
                                    {2, g_PresetAngleIndex[2], {}}};
    const char* names[3] = {"Кривая: своя (от №2 ОППОЗИТ)", "Кривая: своя (от №1 ОППОЗИТ)", "Кривая: №3 ОППОЗИТ"};
    const auto restart = [this] {
        app->DestroyFrame();
        frame = app->CreateFrame();
        frame->show();
        QApplication::processEvents();
    };
    const auto expectLoaded = [&](const fs::path& folder) {
        chooser.answer = folder.string();
        ClickLoad();
        EXPECT_TRUE(boxes.calls.empty()) << "loaded without a question";
        ASSERT_EQ(frame->m_nCurPage, kMcu);
        for (int role = 0; role < 3; ++role) {
            SCOPED_TRACE(role);
            EXPECT_EQ(CurvePage(role)->m_cbPreset->currentIndex(), expected[role].m_nPreset);
            for (int p = 0; p < kSpeedPointCount; ++p)
                EXPECT_EQ(CurvePage(role)->m_cbAngle[p]->currentIndex(), expected[role].m_nAngleIndex[p]) << p;
            EXPECT_EQ(CurvePage(role)->Item<QLabel>(CPage4::kIdCurveName)->text(), QString::fromUtf8(names[role]));
        }
    };
    int finished = 0;
    for (const char* version : {"hand_changed_predicted_count", "hand_changed_measured_count", "hand_changed_first"}) {
        SCOPED_TRACE(version);
        const fs::path copy = work.path() / "earlier" / version;
        fs::create_directories(copy.parent_path());
        fs::copy(fs::path(EARLIER_FIXTURES) / version, copy);
        restart();
        expectLoaded(copy);
        ShowPage(kResult);
        Click(CMasterDlg::kIdFinish);
        ASSERT_TRUE(boxes.calls.empty());
        const fs::path written = work.path() / platform::Format(kProjectFolderFormat, ++finished);
        const std::string source = platform::Cp1251ToUtf8(ReadWholeFile(written / kSourceFileName)).bytes;
        EXPECT_NE(source.find("график по умолчанию - своя (от №2 ОППОЗИТ)\r\n"), std::string::npos);
        EXPECT_NE(source.find("график 2 - №3 ОППОЗИТ\r\n"), std::string::npos);
        restart();
        expectLoaded(written);
    }
}
