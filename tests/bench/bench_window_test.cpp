// IgnitionBench's window, offscreen: a finished run with its plot, table,
// findings and exports; the points the engine misses marked; a stopped run
// that says only that; a project taken only when its run starts; two
// projects side by side; the engine's and the transient cases' fields and
// the cases' plots.
#include <gtest/gtest.h>

#include <QAreaSeries>
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTableWidget>

#include "bench/app/bench_dlg.h"
#include "bench/core/comparison.h"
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
    EXPECT_NE(test_support::ReadWholeFile(dir / "table.csv").find("Характеристика;Обороты, об/мин"), std::string::npos);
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
    CBenchDlg dialog(Line(dir.path() / "IGN_0001", 4700));
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    ASSERT_TRUE(finished.wait(120000));
    dialog.OpenCompare(dir.path() / "IGN_0002");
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
        EXPECT_EQ(dialog.m_table->item(r, 7)->text().toStdString(), platform::Format("%+.1f", *theirs - *ours));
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
