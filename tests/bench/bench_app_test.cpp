// IgnitionBench as users run it: the --report command line on generated
// folders (exit codes, files, the line that names a wrong speed), and the
// window opened offscreen with a sweep finished and the plot present.
#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <fstream>

#include "bench/app/bench_dlg.h"
#include "bench/core/curve_targets.h"
#include "bench/core/sweep.h"
#include "project/curves/table_builder.h"
#include "tests/bench/project_maker.h"
#include "tests/support/file_bytes.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

using namespace project;

namespace benchtest {
namespace {

test_support::CommandRun Bench(const std::string& arguments)
{
    return test_support::RunShellCommand(test_support::ShellQuoted(IGNITION_BENCH) + " " + arguments + " </dev/null");
}

int CsvLines(const std::filesystem::path& path)
{
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

TEST(BenchReport, PassesOnTheWizardsFolderAndWritesPlotAndTable)
{
    const TempDir dir;
    const std::filesystem::path folder = dir.path() / "IGN_0001";
    MakeProject(folder);
    const test_support::CommandRun run = Bench("--report " + test_support::ShellQuoted(folder.string()));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Прошивка выполняет выбранные кривые"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Отклонение от меток"), std::string::npos);
    const QImage plot(QString::fromStdString((folder / "BENCH.png").string()));
    EXPECT_GE(plot.width(), 800);
    const std::size_t speeds = bench::SweepSpeeds({}).size();
    EXPECT_EQ(CsvLines(folder / "BENCH.csv"), static_cast<int>(1 + 3 * speeds));
}

TEST(BenchReport, OneWrongTableEntryFailsNamingTheSpeed)
{
    const TempDir dir;
    MakeProject(dir.path());
    picsim::ProgramWords image = picsim::ReadIntelHexFile(dir / "IGNITION.HEX").value();
    const SparkTable table = *BuildSparkTable(DefaultCurves().curve1);
    image[bench::TableAddress(bench::CurveRole::Curve1) + 1 + 54] =
        static_cast<std::uint16_t>(0x3400 | (table[54] - 3));
    std::ofstream(dir / "IGNITION.HEX", std::ios::binary) << IntelHexText(image);
    const test_support::CommandRun run =
        Bench("--report " + test_support::ShellQuoted(dir.path().string()) + " --step 500");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Характеристика 1, 3000 об/мин: искра"), std::string::npos) << run.output;
}

// The sensor's delay makes every spark later; the tolerance decides whether
// that still meets the labels.
TEST(BenchReport, SensorDelayAndToleranceReachTheVerdict)
{
    const TempDir dir;
    MakeProject(dir.path());
    const std::string folder = "--report " + test_support::ShellQuoted(dir.path().string()) + " --step 4700";
    const test_support::CommandRun late = Bench(folder + " --sensor-delay 400");
    EXPECT_EQ(late.status, 1) << late.output;
    EXPECT_NE(late.output.find("датчик с задержкой 400 мкс, допуск 2.0°"), std::string::npos) << late.output;
    EXPECT_NE(late.output.find("ОШИБКА: Характеристика 2, 6000 об/мин: метка 45.0°"), std::string::npos) << late.output;
    const test_support::CommandRun wide = Bench(folder + " --sensor-delay 400 --tolerance 19,5");
    EXPECT_EQ(wide.status, 0) << wide.output;
    EXPECT_NE(wide.output.find("не дальше 19.5° от метки"), std::string::npos) << wide.output;
}

TEST(BenchReport, BadArgumentsAndUnusableFoldersExitWithTwo)
{
    const TempDir dir;
    MakeProject(dir.path());
    std::filesystem::remove(dir / "IGNITION.HEX");
    const struct {
        std::string arguments;
        const char* says;
    } cases[] = {
        {"--report", "нужна папка"},
        {"--report . --cylinders 5", "2, 4, 6 или 8"},
        {"--report . --step 0", "шаг"},
        {"--report . --speed 3", "неизвестный параметр"},
        {"--report . --tolerance -1", "допуск должен быть от 0 до 20°"},
        {"--report . --tolerance два", "допуск"},
        {"--report . --sensor-delay 1500", "задержка датчика должна быть от 0 до 1000 мкс"},
        {"--report . --sensor-delay", "нужно число"},
        {"--report " + test_support::ShellQuoted((dir.path() / "IGN_0404").string()), "не найдена"},
        {"--report " + test_support::ShellQuoted(dir.path().string()), "IGNITION.HEX: файла нет"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const test_support::CommandRun run = Bench(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

bench::CommandLine Line(const std::filesystem::path& folder, int step)
{
    bench::CommandLine line;
    line.folder = folder;
    line.settings.stepRpm = step;
    return line;
}

TEST(BenchWindow, ShowsTheFinishedSweepAndExportsIt)
{
    const TempDir dir;
    MakeProject(dir.path());
    CBenchDlg dialog(Line(dir.path(), 400));
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();  // opens the folder and starts the sweep
    dialog.show();
    EXPECT_TRUE(dialog.Running());
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_FALSE(dialog.Running());

    const std::size_t speeds = bench::SweepSpeeds(Line(dir.path(), 400).settings).size();
    ASSERT_TRUE(dialog.Result());
    EXPECT_FALSE(dialog.Result()->cancelled);
    EXPECT_EQ(dialog.m_progress->value(), dialog.m_progress->maximum());
    // Per curve: the realised line over every speed, nine targets, the dwell.
    const QList<QAbstractSeries*> series = dialog.m_chartView->chart()->series();
    ASSERT_EQ(series.size(), 9);
    EXPECT_EQ(static_cast<QLineSeries*>(series[0])->count(), static_cast<int>(speeds));
    EXPECT_EQ(static_cast<QXYSeries*>(series[1])->count(), 7);  // the default curve's two "нет" have no target
    EXPECT_EQ(dialog.m_table->rowCount(), static_cast<int>(speeds));
    EXPECT_TRUE(dialog.m_findings->toPlainText().contains(QStringLiteral("Прошивка выполняет выбранные кривые")));
    EXPECT_TRUE(dialog.m_findings->toPlainText().contains(QStringLiteral("FUNC1, двигатель-стоп")));

    const QString plot = QString::fromStdString(dir / "plot.png"), csv = QString::fromStdString(dir / "table.csv");
    EXPECT_TRUE(dialog.SavePlot(plot));
    EXPECT_TRUE(dialog.SaveCsv(csv));
    EXPECT_FALSE(QImage(plot).isNull());
    EXPECT_EQ(CsvLines(dir / "table.csv"), static_cast<int>(1 + 3 * speeds));
}

TEST(BenchWindow, MarksThePointsWhereTheEngineMissesTheCurve)
{
    const TempDir dir;
    MakeProject(dir.path());
    bench::CommandLine line = Line(dir.path(), 4700);
    line.settings.sensorDelayUs = 400;
    CBenchDlg dialog(line);
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    EXPECT_EQ(dialog.m_editSensorDelay->text(), QStringLiteral("400"));
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_TRUE(dialog.m_findings->toPlainText().contains(QStringLiteral("датчик с задержкой 400 мкс")));
    EXPECT_TRUE(dialog.m_findings->toPlainText().contains(
        QStringLiteral("ОШИБКА: Характеристика по умолчанию, 6000 об/мин: метка 40.7°")));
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
    const QList<QAbstractSeries*> series = dialog.m_chartView->chart()->series();
    const auto missedSeries = std::find_if(
        series.begin(), series.end(), [](QAbstractSeries* s) { return s->name() == QStringLiteral("мимо метки"); });
    ASSERT_NE(missedSeries, series.end());
    EXPECT_GE(static_cast<QXYSeries*>(*missedSeries)->count(), marked);

    // A tolerance the field refuses keeps the shown result and says why.
    MessageBoxRecorder boxes;
    dialog.m_editTolerance->setText(QStringLiteral("45"));
    dialog.OnStart();
    EXPECT_FALSE(dialog.Running());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_NE(boxes.calls[0].text.find("Допуск должен быть от 0 до 20°"), std::string::npos);
}

TEST(BenchWindow, StopEndsTheSweepEarly)
{
    const TempDir dir;
    MakeProject(dir.path());
    CBenchDlg dialog(Line(dir.path(), 100));
    QSignalSpy finished(&dialog, &CBenchDlg::SweepFinished);
    dialog.Create();
    dialog.OnStop();
    ASSERT_TRUE(finished.wait(120000));
    ASSERT_TRUE(dialog.Result());
    EXPECT_TRUE(dialog.Result()->cancelled);
    EXPECT_TRUE(dialog.m_findings->toPlainText().contains(QStringLiteral("прервана")));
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

}  // namespace
}  // namespace benchtest
