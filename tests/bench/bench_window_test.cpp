// IgnitionBench's window, offscreen: a finished run with its plot, table,
// findings and exports; exports that go only where the user said, never
// through a link unasked nor into a pipe; the points the engine misses
// marked; a stopped run that says only that and exports nothing; a project
// taken only when its run starts; two projects side by side; the engine's
// and the transient cases' fields and the cases' plots; the window by
// keyboard, its table's columns and the plots' keys at the sizes it takes;
// a tooltip on every control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <set>
#include <sys/stat.h>

#include "bench/app/bench_dlg.h"
#include "bench/app/bench_tips.h"
#include "bench/core/comparison.h"
#include "bench/core/decimal_text.h"
#include "bench/core/transient_figures.h"
#include "bench/plot/sweep_chart.h"
#include "platform/format.h"
#include "project/curves/angle_tables.h"
#include "tests/bench/project_maker.h"
#include "tests/support/file_bytes.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace benchtest {
namespace {

// The steady sweep at `step`, and a few runs of each transient case: enough
// for the window to show them, short under the sanitizers.
bench::CommandLine Line(const std::filesystem::path& folder, int step)
{
    bench::CommandLine line;
    line.folder = folder;
    line.settings.sweep.stepRpm = step;
    line.settings.sweep.transients.runs = 2;
    line.settings.sweep.transients.jitterPassages = 8;
    return line;
}

QString Findings(const CBenchDlg& dialog)
{
    return dialog.m_findings->toPlainText();
}

QAbstractSeries* Named(const CBenchDlg& dialog, const QString& name)
{
    for (QAbstractSeries* series : dialog.m_chartView->chart()->series())
        if (series->name() == name)
            return series;
    return nullptr;
}

QPushButton* ButtonNamed(const CBenchDlg& dialog, const char* text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QString::fromUtf8(text))
            return button;
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

constexpr const char* kExportButtons[] = {"Лист проверки…", "Печать…", "Сохранить график...", "Сохранить таблицу..."};

// Answers the dialogs that a button opens, as a user would: the first file
// dialog gets `path` and is accepted (any other, or any without a path, is
// cancelled and noted); any other box is closed with `answer` and its text
// kept. Nothing is left waiting when a test goes wrong.
class DialogAnswerer {
public:
    DialogAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                if (path.isEmpty() || m_typed) {
                    boxes << files->windowTitle();
                    files->reject();
                    return;
                }
                m_typed = true;
                // Typed, as selectFile leaves a name field that has the focus alone.
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (name)
                    name->setText(path);
                // Posted: the toolkit's own question inside needs this timer free.
                QMetaObject::invokeMethod(
                    files, [files] { static_cast<QDialog*>(files)->accept(); }, Qt::QueuedConnection);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes << box->text();
                if (QAbstractButton* button = box->button(static_cast<QMessageBox::StandardButton>(answer)))
                    button->click();
                else
                    box->done(answer);
            } else if (auto* other = qobject_cast<QDialog*>(modal)) {
                boxes << other->windowTitle();
                other->reject();
            }
        });
        m_timer.start(10);
    }

    QString path;
    int answer = QMessageBox::No;
    QStringList boxes;  // the toolkit's own, not the program's

private:
    QTimer m_timer;
    bool m_typed = false;
};

// The plain text of a rich one, its non-breaking spaces as spaces.
QString PlainText(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().replace(QChar(0xa0), u' ');
}

TEST(BenchWindow, ShowsTheFinishedRunAndExportsIt)
{
    const TempDir dir;
    MakeProject(dir.path());
    CBenchDlg dialog(Line(dir.path(), 400));
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();  // opens the folder and starts the run
    dialog.show();
    EXPECT_TRUE(dialog.Running());
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_FALSE(dialog.Running());

    // A window that grows: maximise box, no fixed size.
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_NE(dialog.minimumSize(), dialog.maximumSize());

    const std::size_t speeds = bench::SweepSpeeds(Line(dir.path(), 400).settings.sweep).size();
    ASSERT_TRUE(dialog.Run());
    EXPECT_FALSE(dialog.Run()->sweep.cancelled);
    EXPECT_EQ(dialog.m_progress->value(), dialog.m_progress->maximum());
    auto* mean = qobject_cast<QLineSeries*>(Named(dialog, QStringLiteral("по умолчанию (●)")));
    ASSERT_TRUE(mean);
    EXPECT_EQ(mean->count(), static_cast<int>(speeds));
    EXPECT_EQ(dialog.m_table->rowCount(), static_cast<int>(speeds));
    EXPECT_TRUE(Findings(dialog).contains(QStringLiteral("Прошивка выполняет выбранные кривые")));
    EXPECT_TRUE(Findings(dialog).contains(QStringLiteral("FUNC1, двигатель-стоп")));

    const QString plot = QString::fromStdString(dir / "plot.png"), csv = QString::fromStdString(dir / "table.csv"),
                  sheet = QString::fromStdString(dir / "sheet.pdf");
    EXPECT_TRUE(dialog.SavePlot(plot));
    EXPECT_TRUE(dialog.SaveCsv(csv));
    EXPECT_TRUE(dialog.SaveSheet(sheet));
    EXPECT_FALSE(QImage(plot).isNull());
    EXPECT_EQ(test_support::ReadWholeFile(dir / "table.csv").rfind("\xEF\xBB\xBF", 0), 0u);  // the Russian form
    EXPECT_NE(test_support::ReadWholeFile(dir / "table.csv").find("Характеристика;"), std::string::npos);
    EXPECT_EQ(test_support::ReadWholeFile(dir / "sheet.pdf").rfind("%PDF", 0), 0u);
}

TEST(BenchWindow, MarksThePointsWhereTheEngineMissesTheCurve)
{
    const TempDir dir;
    MakeProject(dir.path());
    bench::CommandLine line = Line(dir.path(), 4700);
    line.settings.sweep.sensorDelayUs = 400;
    CBenchDlg dialog(line);
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    EXPECT_EQ(dialog.m_editSensorDelay->text(), QStringLiteral("400"));
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_TRUE(Findings(dialog).contains(QStringLiteral("датчик с задержкой 400 мкс")));
    EXPECT_TRUE(
        Findings(dialog).contains(QStringLiteral("ОШИБКА: Характеристика по умолчанию, 6000 об/мин: метка 40.7°")));
    // Every finding is shown, none folded into a count.
    EXPECT_EQ(Findings(dialog).count(QStringLiteral("ОШИБКА:")),
              static_cast<int>(dialog.Run()->verdict.findings.size()));
    // The table of the default curve marks its missed rows, and only those:
    // 400 us is more than 2 degrees at every point that has an angle.
    int marked = 0;
    for (int r = 0; r < dialog.m_table->rowCount(); ++r) {
        const bool missed = !dialog.m_table->item(r, 0)->toolTip().isEmpty();
        const int rpm = dialog.m_table->item(r, 0)->text().toInt();
        EXPECT_EQ(missed, rpm % 1000 == 0 && rpm >= 1000 && rpm <= 7000) << rpm;
        marked += missed;
    }
    EXPECT_GT(marked, 0);
    auto* missedSeries = qobject_cast<QXYSeries*>(Named(dialog, QStringLiteral("мимо метки")));
    ASSERT_TRUE(missedSeries);
    EXPECT_GE(missedSeries->count(), marked);
}

// A stopped run is not an error: it says only that it was stopped.
TEST(BenchWindow, AStoppedRunSaysOnlyThatItStopped)
{
    const TempDir dir;
    MakeProject(dir.path());
    CBenchDlg dialog(Line(dir.path(), 100));
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    dialog.OnStop();
    ASSERT_TRUE(finished.wait(120000));
    ASSERT_TRUE(dialog.Run());
    EXPECT_TRUE(dialog.Run()->sweep.cancelled);
    EXPECT_TRUE(Findings(dialog).contains(QStringLiteral("Развёртка остановлена")));
    for (const QString& claim : {QStringLiteral("ОШИБКА"), QStringLiteral("Ошибка"), QStringLiteral("не сработала")})
        EXPECT_FALSE(Findings(dialog).contains(claim)) << claim.toStdString();

    // Nothing of it goes out as if it were whole, neither by the buttons nor
    // by a direct call.
    for (const char* text : kExportButtons)
        EXPECT_FALSE(ButtonNamed(dialog, text)->isEnabled()) << text;
    const TempDir out;
    MessageBoxRecorder boxes;
    for (bool (CBenchDlg::*save)(const QString&) : {&CBenchDlg::SavePlot, &CBenchDlg::SaveCsv, &CBenchDlg::SaveSheet})
        EXPECT_FALSE((dialog.*save)(QString::fromStdString(out / "export")));
    EXPECT_FALSE(std::filesystem::exists(out / "export"));
    ASSERT_EQ(boxes.calls.size(), 3u);
    EXPECT_NE(boxes.calls[0].text.find("Развёртка не дошла до конца"), std::string::npos) << boxes.calls[0].text;

    // Until a whole run has finished.
    dialog.m_editStep->setText(QStringLiteral("4700"));
    dialog.OnStart();
    for (const char* text : kExportButtons)
        EXPECT_FALSE(ButtonNamed(dialog, text)->isEnabled()) << text;
    ASSERT_TRUE(finished.wait(120000));
    for (const char* text : kExportButtons)
        EXPECT_TRUE(ButtonNamed(dialog, text)->isEnabled()) << text;
}

// Each export button writes where the user said: through a link only once
// the question has named its target and the user agreed; never into a pipe,
// at the name or at a link's end (refused at once, with a message).
TEST(BenchWindow, ExportsGoOnlyWhereTheUserSaid)
{
    const TempDir dir;
    MakeProject(dir.path() / "IGN_0001");
    CBenchDlg dialog(Line(dir.path() / "IGN_0001", 4700));
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    dialog.show();
    ASSERT_TRUE(finished.wait(120000));

    enum class Stand { LinkToAFile, LinkToNothing, Pipe, LinkToAPipe };
    const struct {
        const char* button;
        const char* magic;  // how the file starts
    } kExports[] = {
        {"Лист проверки…", "%PDF-"}, {"Сохранить таблицу...", "\xEF\xBB\xBF"}, {"Сохранить график...", "\x89PNG"}};
    const struct {
        Stand stand;
        int answer;
        bool asks;     // where the link leads
        bool refused;  // with a message, nothing written
    } kCases[] = {
        {Stand::LinkToAFile, platform::kIdNo, true, false},
        {Stand::LinkToNothing, platform::kIdYes, true, false},
        {Stand::Pipe, platform::kIdYes, false, true},
        {Stand::LinkToAPipe, platform::kIdYes, true, true},
    };
    // The pipes last: where a save blocks on one, the links have had their say.
    for (const auto& c : kCases)
        for (const auto& e : kExports) {
            SCOPED_TRACE(std::string(e.button) + " " + std::to_string(static_cast<int>(c.stand)));
            const TempDir out;
            std::filesystem::create_directory(out.path() / "elsewhere");
            const std::filesystem::path chosen = out.path() / "export",
                                        victim = std::filesystem::weakly_canonical(out.path() / "elsewhere" / "victim");
            switch (c.stand) {
            case Stand::LinkToAFile:
                std::ofstream(victim) << "не трогать\n";
                std::filesystem::create_symlink("elsewhere/victim", chosen);
                break;
            case Stand::LinkToNothing:
                std::filesystem::create_symlink("elsewhere/victim", chosen);
                break;
            case Stand::Pipe:
                ASSERT_EQ(::mkfifo(chosen.c_str(), 0600), 0);
                break;
            case Stand::LinkToAPipe:
                ASSERT_EQ(::mkfifo(victim.c_str(), 0600), 0);
                std::filesystem::create_symlink("elsewhere/victim", chosen);
                break;
            }
            MessageBoxRecorder boxes;
            boxes.answer = c.answer;
            DialogAnswerer answerer;
            answerer.path = QString::fromStdString(chosen.string());
            answerer.answer = c.answer == platform::kIdYes ? QMessageBox::Yes : QMessageBox::No;
            ButtonNamed(dialog, e.button)->click();

            EXPECT_TRUE(answerer.boxes.isEmpty()) << answerer.boxes.join(u'\n').toStdString();
            const std::string question = "«" + chosen.string() + "» — ссылка на «" + victim.string() + "»";
            const auto asked = std::find_if(boxes.calls.begin(), boxes.calls.end(), [&](const auto& call) {
                return call.text.find(question) != std::string::npos &&
                       call.text.find("Записать в «" + victim.string() + "»?") != std::string::npos;
            });
            EXPECT_EQ(asked != boxes.calls.end(), c.asks);
            const bool told = std::any_of(boxes.calls.begin(), boxes.calls.end(),
                                          [](const auto& call) { return !(call.style & platform::kMbYesNo); });
            EXPECT_EQ(told, c.refused);
            EXPECT_EQ(std::filesystem::is_symlink(chosen), c.stand != Stand::Pipe);
            if (c.stand == Stand::LinkToAFile) {
                EXPECT_EQ(test_support::ReadWholeFile(victim), "не трогать\n");
            } else if (c.stand == Stand::LinkToNothing) {
                EXPECT_EQ(test_support::ReadWholeFile(victim).rfind(e.magic, 0), 0u);
            } else {
                EXPECT_TRUE(std::filesystem::is_fifo(c.stand == Stand::Pipe ? chosen : victim));
            }
        }
}

// A project is taken only when its run starts: a refused start leaves the
// window showing the project it showed; a started one clears the old plot at
// once, and its results are only ever saved as its own.
TEST(BenchWindow, TakesAnotherProjectOnlyWhenItsRunStarts)
{
    const TempDir dir;
    MakeProject(dir.path() / "IGN_0001");
    MakeProject(dir.path() / "IGN_0002", DefaultSettings(),
                {g_PresetAngleIndex[5], g_PresetAngleIndex[6], g_PresetAngleIndex[7]});
    CBenchDlg dialog(Line(dir.path() / "IGN_0001", 4700));
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    ASSERT_TRUE(finished.wait(120000));
    const QString shown = dialog.m_labelFolder->text();
    const int rows = dialog.m_table->rowCount();

    MessageBoxRecorder boxes;
    dialog.m_editStep->setText(QStringLiteral("0"));
    dialog.OpenFolder(dir.path() / "IGN_0002");
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_NE(boxes.calls[0].text.find("Шаг должен быть"), std::string::npos);
    EXPECT_FALSE(dialog.Running());
    EXPECT_EQ(dialog.m_labelFolder->text(), shown);
    EXPECT_EQ(dialog.m_table->rowCount(), rows);
    ASSERT_TRUE(dialog.Run());

    dialog.m_editStep->setText(QStringLiteral("4700"));
    dialog.OpenFolder(dir.path() / "IGN_0002");
    EXPECT_TRUE(dialog.Running());
    EXPECT_TRUE(dialog.m_labelFolder->text().contains(QStringLiteral("IGN_0002")));
    EXPECT_TRUE(dialog.m_chartView->chart()->series().isEmpty());
    EXPECT_EQ(dialog.m_table->rowCount(), 0);
    EXPECT_FALSE(dialog.Run());
    ASSERT_TRUE(finished.wait(120000));
    ASSERT_TRUE(dialog.Run());
    EXPECT_EQ(dialog.Run()->targets[0][0].label, "7.6");  // preset №6 at 1000 rpm
}

TEST(BenchWindow, AFolderThatCannotBeReadIsShownInAMessageBox)
{
    const TempDir dir;
    MessageBoxRecorder boxes;
    CBenchDlg dialog(Line(dir.path(), 100));
    dialog.Create();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_NE(boxes.calls[0].text.find("IGNITION.HEX: файла нет"), std::string::npos);
    EXPECT_FALSE(dialog.Running());
}

TEST(BenchWindow, PutsASecondProjectBesideTheFirst)
{
    const TempDir dir;
    MakeProject(dir.path() / "IGN_0001");
    MakeProject(dir.path() / "IGN_0002", DefaultSettings(),
                {g_PresetAngleIndex[5], g_PresetAngleIndex[6], g_PresetAngleIndex[7]});
    // Given on the command line, the second project goes into the first run.
    bench::CommandLine line = Line(dir.path() / "IGN_0001", 4700);
    line.compare = dir.path() / "IGN_0002";
    CBenchDlg dialog(line);
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    ASSERT_TRUE(finished.wait(120000));
    ASSERT_TRUE(dialog.Run() && dialog.ComparedRun());
    // The verdict stays the first project's; the comparison follows it.
    EXPECT_TRUE(Findings(dialog).startsWith(QStringLiteral("Прошивка выполняет выбранные кривые")));
    EXPECT_TRUE(Findings(dialog).contains(QStringLiteral("Сравнение: IGN_0001 и IGN_0002")));
    EXPECT_TRUE(Named(dialog, QStringLiteral("по умолчанию (●), сравн.")));
    // The table gains the other's advance and the difference at each speed.
    ASSERT_EQ(dialog.m_table->columnCount(), 8);
    for (int r = 0; r < dialog.m_table->rowCount(); ++r) {
        const int rpm = dialog.m_table->item(r, 0)->text().toInt();
        const auto ours = bench::RealisedAt(dialog.Run()->sweep, bench::CurveRole::Default, rpm);
        const auto theirs = bench::RealisedAt(dialog.ComparedRun()->sweep, bench::CurveRole::Default, rpm);
        if (!ours || !theirs)
            continue;
        EXPECT_EQ(dialog.m_table->item(r, 7)->text().toStdString(), bench::SignedText(*theirs - *ours));
    }
}

// The fields beside the cylinders reach the next run: a two-stroke engine
// sparks twice as often, the transient tolerance and the jitter go to the
// verdict and to the cases; every note is shown with the findings.
TEST(BenchWindow, TheEnginesAndTheTransientFieldsReachTheRun)
{
    const TempDir dir;
    MakeProject(dir.path());
    CBenchDlg dialog(Line(dir.path(), 4700));
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_EQ(dialog.m_editTransientTolerance->text(), QStringLiteral("4"));
    EXPECT_TRUE(dialog.m_chartView->chart()->title().contains(QStringLiteral("искра каждые 180°")));

    dialog.m_comboStrokes->setCurrentText(QStringLiteral("2"));
    dialog.m_editTransientTolerance->setText(QStringLiteral("0,5"));
    dialog.m_editJitter->setText(QStringLiteral("2"));
    dialog.OnStart();
    ASSERT_TRUE(finished.wait(120000));
    const bench::BenchRun& run = *dialog.Run();
    EXPECT_EQ(run.settings.sweep.engine, (bench::EngineLayout{2, 4}));
    EXPECT_EQ(run.settings.tolerances.transientDegrees, 0.5);
    EXPECT_TRUE(
        dialog.m_chartView->chart()->title().contains(QStringLiteral("двухтактный, цилиндров: 4, искра каждые 90°")));
    const bench::Passage& passage = run.sweep.curves.front().rows.front().passages.front().passage;
    EXPECT_NEAR(passage.DegreesBetween(passage.entry, passage.end), 90, 0.5);  // within the walk over a tick
    const auto jitter = std::find_if(run.sweep.cases.begin(), run.sweep.cases.end(),
                                     [](const bench::TransientCase& c) { return c.AtChosenPoints(); });
    ASSERT_NE(jitter, run.sweep.cases.end());
    EXPECT_EQ(jitter->jitter, 0.02);
    // The verdict names its transient tolerance whether it passes or fails.
    EXPECT_TRUE(Findings(dialog).contains(QStringLiteral("0.5°")));
    EXPECT_FALSE(Findings(dialog).contains(QStringLiteral("4.0°")));
    ASSERT_FALSE(run.verdict.notes.empty());
    EXPECT_EQ(Findings(dialog).count(QStringLiteral("ЗАМЕЧАНИЕ:")), static_cast<int>(run.verdict.notes.size()));
}

// A field out of its range is refused as the tolerance is, and the window
// keeps the run it shows.
TEST(BenchWindow, RefusesATransientFieldOutOfItsRange)
{
    const TempDir dir;
    MakeProject(dir.path());
    CBenchDlg dialog(Line(dir.path(), 4700));
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    ASSERT_TRUE(finished.wait(120000));
    const bench::BenchRun* shown = dialog.Run();
    const struct {
        QLineEdit* CBenchDlg::*field;
        const char* text;
        const char* says;
    } cases[] = {
        {&CBenchDlg::m_editTolerance, "20,5", "Допуск должен быть от 0 до 20°"},
        {&CBenchDlg::m_editTransientTolerance, "-1", "Допуск при изменении оборотов должен быть от 0 до 20°"},
        {&CBenchDlg::m_editTransientTolerance, "четыре", "Допуск при изменении оборотов должен быть от 0 до 20°"},
        {&CBenchDlg::m_editJitter, "10.5", "Неравномерность должна быть от 0 до 10 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MessageBoxRecorder boxes;
        QLineEdit* field = dialog.*c.field;
        const QString before = field->text();
        field->setText(QString::fromUtf8(c.text));
        dialog.OnStart();
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, c.says);
        EXPECT_FALSE(dialog.Running());
        EXPECT_EQ(dialog.Run(), shown);
        field->setText(before);
    }
}

// "-0" in a tolerance field is zero, as on the command line, and the verdict
// never names a tolerance of "-0.0°".
TEST(BenchWindow, AToleranceOfMinusZeroIsZero)
{
    const TempDir dir;
    MakeProject(dir.path());
    CBenchDlg dialog(Line(dir.path(), 4700));
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    ASSERT_TRUE(finished.wait(120000));
    dialog.m_editTransientTolerance->setText(QStringLiteral("-0"));
    dialog.OnStart();
    ASSERT_TRUE(finished.wait(120000));
    ASSERT_TRUE(dialog.Run());
    EXPECT_FALSE(std::signbit(dialog.Run()->settings.tolerances.transientDegrees));
    EXPECT_FALSE(Findings(dialog).contains(QStringLiteral("-0.0°")));
}

// Enter in any of the fields starts the run, whatever button comes first in
// the window (a dialog opened instead is closed and counted).
TEST(BenchWindow, EnterInAFieldStartsTheRun)
{
    const TempDir dir;
    MakeProject(dir.path());
    CBenchDlg dialog(Line(dir.path(), 4700));
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    dialog.show();
    ASSERT_TRUE(finished.wait(120000));
    DialogAnswerer answerer;
    for (QWidget* field : std::initializer_list<QWidget*>{
             dialog.m_comboStrokes, dialog.m_comboCylinders, dialog.m_editStep, dialog.m_editTolerance,
             dialog.m_editTransientTolerance, dialog.m_editJitter, dialog.m_editSensorDelay}) {
        SCOPED_TRACE(field->toolTip().toStdString());
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(answerer.boxes.isEmpty()) << answerer.boxes.join(u'\n').toStdString();
        answerer.boxes.clear();
        ASSERT_TRUE(dialog.Running());
        dialog.OnStop();
        ASSERT_TRUE(finished.wait(120000));
    }
}

// Tab goes through every control and out of the table, and so does Ctrl+Tab
// from the table, both ways.
TEST(BenchWindow, TabGoesThroughEveryControl)
{
    const TempDir dir;
    MakeProject(dir.path());
    CBenchDlg dialog(Line(dir.path(), 4700));
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_TRUE(finished.wait(120000));

    dialog.m_comboStrokes->setFocus();
    std::set<QWidget*> reached;
    for (int i = 0; i < 60 && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (!reached.insert(QApplication::focusWidget()).second)
            break;  // round once
    }
    std::vector<QWidget*> controls = {dialog.m_comboStrokes,
                                      dialog.m_comboCylinders,
                                      dialog.m_editStep,
                                      dialog.m_editTolerance,
                                      dialog.m_editTransientTolerance,
                                      dialog.m_editJitter,
                                      dialog.m_editSensorDelay,
                                      dialog.m_comboCurve,
                                      dialog.m_table,
                                      dialog.m_findings};
    for (const char* text : {"Открыть папку...", "Сравнить с…", "Запустить"})
        controls.push_back(ButtonNamed(dialog, text));
    for (const char* text : kExportButtons)
        controls.push_back(ButtonNamed(dialog, text));
    for (QWidget* control : controls)
        EXPECT_TRUE(reached.count(control))
            << control->metaObject()->className() << " " << control->property("text").toString().toStdString();

    for (const auto& [key, modifiers] : {std::pair(Qt::Key_Tab, Qt::KeyboardModifiers(Qt::ControlModifier)),
                                         std::pair(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier)}) {
        dialog.m_table->setFocus();
        QTest::keyClick(dialog.m_table, key, modifiers);
        EXPECT_NE(QApplication::focusWidget(), dialog.m_table) << modifiers;
    }
}

// Every control says what it does: each widget that takes the focus (unless it
// hands the focus to another) and the progress bar has a tooltip, its own or,
// for a part of a control (a plot's surface, the tab bar's arrows), the
// control's, which its tooltip event reaches. A field's label shows its
// field's tip. Every tip of the table reaches a control of the window.
TEST(BenchWindow, EveryControlSaysWhatItDoes)
{
    const TempDir dir;
    const ScopedCurrentDir here(dir.path());  // no project: nothing runs
    CBenchDlg dialog{bench::CommandLine{}};
    dialog.Create();

    const auto tipOf = [&dialog](const QWidget* widget) {
        for (; widget && widget != &dialog; widget = widget->parentWidget())
            if (!widget->toolTip().isEmpty())
                return widget->toolTip();
        return QString();
    };
    int controls = 0;
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        // A list's open popup is a window of its own, showing the list's entries.
        if (widget->window() != &dialog || widget->focusProxy())
            continue;
        if (widget->focusPolicy() == Qt::NoFocus && !qobject_cast<const QProgressBar*>(widget))
            continue;
        ++controls;
        EXPECT_FALSE(tipOf(widget).isEmpty())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString() << " "
            << widget->property("text").toString().toStdString();
    }
    EXPECT_GE(controls, 25);

    int labels = 0;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy()) {
            ++labels;
            EXPECT_FALSE(label->toolTip().isEmpty()) << label->text().toStdString();
            EXPECT_EQ(label->toolTip(), label->buddy()->toolTip()) << label->text().toStdString();
        }
    EXPECT_EQ(labels, 7);

    std::set<std::string> names;
    for (const WidgetTip& tip : BenchWindowTips()) {
        SCOPED_TRACE(tip.name);
        EXPECT_TRUE(names.insert(tip.name).second) << "twice in the table";
        const auto* control = dialog.findChild<QWidget*>(QString::fromUtf8(tip.name));
        ASSERT_NE(control, nullptr) << "no control has this name";
        EXPECT_EQ(control->toolTip(), QString::fromUtf8(tip.text));
    }
}

// Ctrl+A, Ctrl+C copies the rows chosen, whole, under the table's head, as a
// spreadsheet takes them.
TEST(BenchWindow, CopiesTheChosenRowsWithTheHead)
{
    const TempDir dir;
    MakeProject(dir.path());
    CBenchDlg dialog(Line(dir.path(), 4700));
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    dialog.show();
    ASSERT_TRUE(finished.wait(120000));
    const QTableWidget& table = *dialog.m_table;
    const auto line = [&](int row) {
        QStringList cells;
        for (int c = 0; c < table.columnCount(); ++c)
            cells << (row < 0 ? table.horizontalHeaderItem(c)->text() : table.item(row, c)->text());
        return cells.join(u'\t');
    };
    const auto copied = [&] {
        QTest::keyClick(dialog.m_table, Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    };
    dialog.m_table->setFocus();
    QTest::keyClick(dialog.m_table, Qt::Key_A, Qt::ControlModifier);
    const QStringList all = copied();
    ASSERT_EQ(all.size(), table.rowCount() + 1);
    for (int r = -1; r < table.rowCount(); ++r)
        EXPECT_EQ(all[r + 1], line(r));

    dialog.m_table->clearSelection();
    for (const int r : {3, 1})
        dialog.m_table->selectionModel()->select(table.model()->index(r, 2),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(copied(), (QStringList{line(-1), line(1), line(3)}));
}

// At the usual laptop's size and at the smallest the window takes, with a
// second project's columns too: every column as wide as its widest text, the
// whole table without scrolling sideways, and each plot's key whole on the
// screen, every entry of it.
TEST(BenchWindow, ShowsEveryColumnAndTheWholeKeyAtEverySize)
{
    const TempDir dir;
    MakeProject(dir.path() / "IGN_0001");
    MakeProject(dir.path() / "IGN_0002", DefaultSettings(),
                {g_PresetAngleIndex[5], g_PresetAngleIndex[6], g_PresetAngleIndex[7]});
    CBenchDlg dialog(Line(dir.path() / "IGN_0001", 4700));
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    // Shown at its size before the runs fill the table, as a user opens it.
    dialog.resize(1366, 768);
    dialog.show();
    ASSERT_TRUE(finished.wait(120000));
    dialog.OpenCompare(dir.path() / "IGN_0002");
    ASSERT_TRUE(finished.wait(120000));
    ASSERT_EQ(dialog.m_table->columnCount(), 8);
    // The case shown first: the worst on the default curve.
    const std::vector<bench::TransientFigures> figures = bench::TransientFiguresOf(dialog.Run()->sweep);
    const auto shown = std::find_if(figures.begin(), figures.end(), [&](const bench::TransientFigures& f) {
        return f.role == bench::CurveRole::Default &&
               f.caseIndex == static_cast<std::size_t>(dialog.m_comboCase->currentIndex());
    });
    ASSERT_NE(shown, figures.end());
    const bench::TransientFigures& worst = *shown;

    for (const QSize size : {QSize(), QSize(1366, 768), QSize(1, 1)}) {
        if (size.isValid())
            dialog.resize(size);
        QApplication::processEvents();
        SCOPED_TRACE(std::to_string(dialog.width()) + "x" + std::to_string(dialog.height()));
        const QTableWidget& table = *dialog.m_table;
        const QHeaderView& header = *table.horizontalHeader();
        for (int c = 0; c < table.columnCount(); ++c) {
            int widest = header.fontMetrics().horizontalAdvance(table.horizontalHeaderItem(c)->text());
            for (int r = 0; r < table.rowCount(); ++r)
                widest = std::max(widest, table.fontMetrics().horizontalAdvance(table.item(r, c)->text()));
            EXPECT_GE(table.columnWidth(c), widest) << table.horizontalHeaderItem(c)->text().toStdString();
        }
        EXPECT_LE(header.length(), table.viewport()->width());
        EXPECT_TRUE(dialog.rect().contains(QRect(table.mapTo(&dialog, QPoint(0, 0)), table.size())))
            << table.mapTo(&dialog, QPoint(0, 0)).x() << "+" << table.width() << " in " << dialog.width();

        for (const int tab : {0, 1}) {
            dialog.m_plotTabs->setCurrentIndex(tab);
            QApplication::processEvents();
            const QLabel* key = tab == 0 ? dialog.m_labelKey : dialog.m_labelTransientKey;
            EXPECT_TRUE(key->isVisible());
            EXPECT_GE(key->height(), key->heightForWidth(key->width())) << tab;
            EXPECT_TRUE(dialog.rect().contains(QRect(key->mapTo(&dialog, QPoint(0, 0)), key->size()))) << tab;
            const QString text = PlainText(key->text());
            // The chart as built, its legend not given over to a key, in a
            // view of its own for its markers to tell whether they show.
            QChartView view;
            const std::unique_ptr<QChart> blank(view.chart());  // the view lets it go for the next
            QChart* chart = tab == 0 ? bench::BuildSweepChart(*dialog.Run(), {}, dialog.ComparedRun())
                                     : bench::BuildTransientChart(*dialog.Run(), worst);
            view.setChart(chart);
            int entries = 0;
            for (const QLegendMarker* marker : chart->legend()->markers())
                if (marker->isVisible()) {
                    ++entries;
                    EXPECT_TRUE(text.contains(marker->label())) << marker->label().toStdString();
                }
            EXPECT_GE(entries, tab == 0 ? 7 : 1);  // three curves, three compared, the dwell
            for (const QString& meaning : {QStringLiteral("Закрашенный значок"), QStringLiteral("полый"),
                                           QStringLiteral("◇ — искра при выходе элемента")}) {
                EXPECT_EQ(text.contains(meaning), tab == 0) << meaning.toStdString();
            }
        }
    }
}

// The second page plots one case on the table's curve, the worst case first;
// the exported plot has a chart for every case.
TEST(BenchWindow, PlotsTheChosenCaseOnTheTablesCurve)
{
    const TempDir dir;
    MakeProject(dir.path());
    CBenchDlg dialog(Line(dir.path(), 4700));
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    ASSERT_TRUE(finished.wait(120000));
    const bench::BenchRun& run = *dialog.Run();
    ASSERT_EQ(dialog.m_comboCase->count(), static_cast<int>(run.sweep.cases.size()));
    double worst = -1e9;
    for (const bench::TransientFigures& figures : bench::TransientFiguresOf(run.sweep))
        if (figures.role == bench::CurveRole::Default && figures.WorstBand())
            worst = std::max(worst, figures.WorstBand()->meanOverAdvance);
    const auto shown = [&] { return dialog.m_transientView->chart()->title(); };
    const QString sign = worst > 0 ? QStringLiteral("+") : QString();
    EXPECT_TRUE(shown().contains(QStringLiteral("худшая полоса: %1%2°").arg(sign).arg(worst, 0, 'f', 1)))
        << shown().toStdString();

    for (int c = 0; c < dialog.m_comboCase->count(); ++c) {
        dialog.m_comboCase->setCurrentIndex(c);
        dialog.m_comboCurve->setCurrentIndex(c % 3);
        EXPECT_TRUE(shown().contains(dialog.m_comboCase->itemText(c).toHtmlEscaped()));
        EXPECT_TRUE(shown().contains(QString::fromUtf8(bench::CurveName(static_cast<bench::CurveRole>(c % 3)))));
    }
    const std::vector<QChart*> charts = bench::BuildTransientCharts(run, bench::CurveRole::Default);
    ASSERT_EQ(charts.size(), run.sweep.cases.size());
    for (std::size_t c = 0; c < charts.size(); ++c) {
        EXPECT_TRUE(charts[c]->title().contains(QString::fromStdString(run.sweep.cases[c].name).toHtmlEscaped()));
        delete charts[c];
    }
}

// The plot on a run made by hand: a speed whose passages alternate between a
// timed spark and the exit, and a curve that says "нет" from 8000 rpm.
TEST(SweepChart, DrawsTheSpreadTheExitPassagesAndTheChosenCurveWithItsGap)
{
    bench::BenchRun run;
    for (const bench::CurveRole role : bench::kCurveRoles)
        run.targets[static_cast<int>(role)] = bench::TargetsOf(g_PresetAngleIndex[1]);
    bench::CurveRun curve{bench::CurveRole::Default, {}};
    for (const int rpm : {6900, 7000, 7300}) {
        bench::SpeedRow row;
        row.rpm = rpm;
        row.settle = 0;
        // Two passages: a timed spark 40 degrees before the exit, one at the exit.
        for (const bool atExit : {false, true}) {
            bench::PassageRecord p;
            p.passage = {static_cast<double>(rpm), 0, 10000, 20000, 0};
            p.entryTick = 0;
            p.exitTick = 160;
            const double early = 40 / bench::DegreesPerMicrosecond(rpm);
            p.sparks = {atExit ? 10000.0 : 10000 - early};
            p.sparkTicks = {atExit ? 160L : 100L};
            row.passages.push_back(p);
        }
        row.advanceLow = 0;
        row.advanceHigh = 40;
        row.advanceMean = 20;
        row.firedAtExit = 1;
        curve.rows.push_back(row);
    }
    run.sweep.curves.push_back(curve);
    std::unique_ptr<QChart> chart(bench::BuildSweepChart(run, QStringLiteral("проверка")));

    int bands = 0, pieces = 0, exits = 0;
    for (QAbstractSeries* series : chart->series()) {
        if (auto* area = qobject_cast<QAreaSeries*>(series)) {
            ++bands;
            ASSERT_EQ(area->upperSeries()->count(), 3);
            EXPECT_EQ(area->upperSeries()->at(1), QPointF(7000, 40));
            EXPECT_EQ(area->lowerSeries()->at(1), QPointF(7000, 0));
        } else if (auto* line = qobject_cast<QLineSeries*>(series); line && line->pen().style() == Qt::DotLine) {
            // The chosen curve: 1000 to 7000 rpm, then the gap of "нет".
            ++pieces;
            ASSERT_EQ(line->count(), 7);
            EXPECT_EQ(line->at(6), QPointF(7000, 40.0));
        } else if (auto* scatter = qobject_cast<QScatterSeries*>(series);
                   scatter && scatter->markerShape() == QScatterSeries::MarkerShapeRotatedRectangle) {
            exits += scatter->count();
            for (const QPointF& point : scatter->points())
                EXPECT_NEAR(point.y(), 0, 1e-9);
        }
    }
    EXPECT_EQ(bands, 1);
    EXPECT_EQ(pieces, 1);
    EXPECT_EQ(exits, 3);  // one mark per speed with a passage at the exit
}

// A case's plot on figures made by hand: slowing sparks and the others apart,
// the exits ringed only where the steady curve times its spark, and the band
// beyond the tolerance starred and named in the title.
TEST(SweepChart, DrawsACasesSparksBySlowingAndRingsTheExitsThatMatter)
{
    bench::BenchRun run;
    run.targets[0] = bench::TargetsOf(g_PresetAngleIndex[1]);
    run.sweep.cases = {{"сцепление", {2500, 1000, -20000}}};
    bench::CurveRun curve{bench::CurveRole::Default, {}};
    for (const int rpm : {1000, 1500, 2000, 2500}) {
        bench::SpeedRow row;
        row.rpm = rpm;
        row.advanceMean = row.advanceLow = row.advanceHigh = 10;
        row.firedAtExit = rpm == 2500 ? 10 : 0;  // the steady curve fires at the exit from above 2000
        curve.rows.push_back(row);
    }
    run.sweep.curves.push_back(curve);
    bench::TransientFigures figures;
    figures.bands = {{1000, 2, 5.5}, {2000, 3, 1.0}};
    figures.sparks = {
        {1100, 16, 6, true, false}, {1200, 15, 5, false, false},      {1900, -7, -17, true, true, true},
        {2100, 11, 1, true, false}, {2300, -7, 0, true, true, false},  // an exit where the steady curve has one too
    };
    std::unique_ptr<QChart> chart(bench::BuildTransientChart(run, figures));

    const auto points = [&](const QString& name) {
        for (QAbstractSeries* series : chart->series())
            if (series->name() == name)
                return qobject_cast<QXYSeries*>(series)->points();
        return QList<QPointF>();
    };
    EXPECT_EQ(points(QStringLiteral("замедление (●)")),
              (QList<QPointF>{{1100, 16}, {1900, -7}, {2100, 11}, {2300, -7}}));
    EXPECT_EQ(points(QStringLiteral("разгон (■)")), (QList<QPointF>{{1200, 15}}));
    EXPECT_EQ(points(QStringLiteral("при выходе элемента (◇)")), (QList<QPointF>{{1900, -7}}));
    EXPECT_EQ(points(QStringLiteral("больше допуска (★)")), (QList<QPointF>{{1000, 15.5}}));
    EXPECT_TRUE(chart->title().contains(QStringLiteral("сцепление")));
    EXPECT_TRUE(chart->title().contains(QStringLiteral("худшая полоса: +5.5° при 1000 об/мин, больше допуска 4.0°")))
        << chart->title().toStdString();
}

}  // namespace
}  // namespace benchtest
