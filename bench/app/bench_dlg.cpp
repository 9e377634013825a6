#include "bench/app/bench_dlg.h"

#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "bench/app/bench_report.h"
#include "bench/core/judge.h"
#include "bench/plot/sweep_chart.h"
#include "platform/format.h"
#include "platform/output_file.h"
#include "platform/widgets/dialog_builder.h"
#include "platform/widgets/message_box.h"

using namespace project;

namespace {

constexpr char kProgramName[] = "IgnitionBench";

// Where the controls that templates do not know are placed, in dialog units.
constexpr platform::DluRect kChartRect{2, 36, 340, 222};
constexpr platform::DluRect kTableRect{346, 52, 252, 206};
constexpr platform::DluRect kProgressRect{2, 304, 430, 12};

platform::DialogTemplate BenchTemplate()
{
    using platform::ControlKind;
    // clang-format off
    return {105, 600, 320, "IgnitionBench v2.0",
            {
                {platform::kNoId, ControlKind::Icon, {2, 2, 20, 20}, ""},
                {platform::kNoId, ControlKind::StaticText, {32, 8, 110, 8}, "Стенд прошивки зажигания"},
                {CBenchDlg::kIdFolder, ControlKind::StaticText, {150, 4, 360, 16}, ""},
                {CBenchDlg::kIdOpen, ControlKind::PushButton, {518, 2, 80, 14}, "Открыть папку...", platform::kTabStop},
                {platform::kNoId, ControlKind::StaticText, {32, 24, 42, 8}, "Цилиндров:"},
                {CBenchDlg::kIdCylinders, ControlKind::DropDownList, {76, 22, 28, 60}, "", platform::kTabStop},
                {platform::kNoId, ControlKind::StaticText, {112, 24, 48, 8}, "Шаг, об/мин:"},
                {CBenchDlg::kIdStep, ControlKind::Edit, {162, 22, 30, 12}, "", platform::kNumber | platform::kTabStop},
                {platform::kNoId, ControlKind::StaticText, {200, 24, 40, 8}, "Допуск, °:"},
                {CBenchDlg::kIdTolerance, ControlKind::Edit, {242, 22, 26, 12}, "", platform::kTabStop},
                {platform::kNoId, ControlKind::StaticText, {276, 24, 88, 8}, "Задержка датчика, мкс:"},
                {CBenchDlg::kIdSensorDelay, ControlKind::Edit, {366, 22, 30, 12}, "", platform::kTabStop},
                {CBenchDlg::kIdStart, ControlKind::PushButton, {434, 19, 80, 14}, "Запустить", platform::kTabStop},
                {CBenchDlg::kIdStop, ControlKind::PushButton, {518, 19, 80, 14}, "Остановить", platform::kTabStop},
                {CBenchDlg::kIdCurve, ControlKind::DropDownList, {346, 36, 252, 60}, "", platform::kTabStop},
                {CBenchDlg::kIdFindings, ControlKind::MultiLineEdit, {2, 262, 596, 38}, "", platform::kReadOnly | platform::kVScroll},
                {CBenchDlg::kIdSavePlot, ControlKind::PushButton, {436, 303, 80, 14}, "Сохранить график...", platform::kTabStop},
                {CBenchDlg::kIdSaveCsv, ControlKind::PushButton, {518, 303, 80, 14}, "Сохранить таблицу...", platform::kTabStop},
            }};
    // clang-format on
}

QRect Pixels(const QWidget* host, const platform::DluRect& r)
{
    const platform::DialogUnits units = platform::DialogUnitsOf(host->font());
    return {units.ToPixelsX(r.x), units.ToPixelsY(r.y), units.ToPixelsX(r.w), units.ToPixelsY(r.h)};
}

// The sweep's port to the window: progress is posted to the window's thread,
// the stop request is read from the flag the stop button sets.
class WindowProgress : public bench::SweepProgress {
public:
    WindowProgress(const std::atomic<bool>* stop, std::function<void(int, int)> post)
        : m_stop(stop), m_post(std::move(post))
    {
    }
    void Advanced(int done, int total) override { m_post(done, total); }
    bool Cancelled() const override { return m_stop->load(); }

private:
    const std::atomic<bool>* m_stop;
    std::function<void(int, int)> m_post;
};

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

}  // namespace

static QIcon LoadProgramIcon()
{
    Q_INIT_RESOURCE(bench_resources);
    return QIcon(QStringLiteral(":/bench/icon_128.svg"));
}

CBenchDlg::CBenchDlg(const bench::CommandLine& line, QWidget* parent) : CDialog(BenchTemplate(), parent), m_line(line)
{
    setWindowIcon(LoadProgramIcon());
}

CBenchDlg::~CBenchDlg()
{
    if (m_worker) {
        m_stopRequested = true;
        m_worker->wait();
    }
}

bool CBenchDlg::OnInitDialog()
{
    m_labelFolder = Item<QLabel>(kIdFolder);
    m_findings = Item<QPlainTextEdit>(kIdFindings);
    m_findings->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_comboCylinders = Item<QComboBox>(kIdCylinders);
    m_comboCurve = Item<QComboBox>(kIdCurve);
    m_editStep = Item<QLineEdit>(kIdStep);
    m_editTolerance = Item<QLineEdit>(kIdTolerance);
    m_editSensorDelay = Item<QLineEdit>(kIdSensorDelay);
    m_chartView = new QChartView(this);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setGeometry(Pixels(this, kChartRect));
    m_table = new QTableWidget(0, static_cast<int>(bench::kTableHeads.size()), this);
    QStringList heads;
    for (const char* head : bench::kTableHeads)
        heads << Text(head);
    m_table->setHorizontalHeaderLabels(heads);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setGeometry(Pixels(this, kTableRect));
    m_progress = new QProgressBar(this);
    m_progress->setGeometry(Pixels(this, kProgressRect));

    for (const int cylinders : bench::kCylinderChoices)
        m_comboCylinders->addItem(QString::number(cylinders));
    m_comboCylinders->setCurrentText(QString::number(m_line.settings.cylinders));
    m_editStep->setText(QString::number(m_line.settings.stepRpm));
    m_editTolerance->setText(QString::number(m_line.toleranceDegrees));
    m_editSensorDelay->setText(QString::number(m_line.settings.sensorDelayUs));
    for (const bench::CurveRole role : bench::kCurveRoles)
        m_comboCurve->addItem(Text(bench::CurveName(role)));
    connect(m_comboCurve, &QComboBox::currentIndexChanged, this, [this] { FillTable(); });
    connect(Item<QAbstractButton>(kIdOpen), &QAbstractButton::clicked, this, &CBenchDlg::OnOpen);
    connect(Item<QAbstractButton>(kIdStart), &QAbstractButton::clicked, this, &CBenchDlg::OnStart);
    connect(Item<QAbstractButton>(kIdStop), &QAbstractButton::clicked, this, &CBenchDlg::OnStop);
    ConnectSave(kIdSavePlot, "Сохранить график", bench::kPlotName, "Рисунок PNG (*.png)", &CBenchDlg::SavePlot);
    ConnectSave(kIdSaveCsv, "Сохранить таблицу", bench::kCsvName, "Таблица CSV (*.csv)", &CBenchDlg::SaveCsv);

    const std::optional<std::filesystem::path> folder =
        m_line.folder.empty() ? bench::NewestProjectFolder(std::filesystem::current_path()) : m_line.folder;
    if (folder)
        OpenFolder(*folder);
    else
        m_labelFolder->setText(QStringLiteral("В этой папке нет проектов IGN_nnnn: откройте папку проекта."));
    EnableControls();
    return true;
}

void CBenchDlg::ConnectSave(int id, const char* title, const char* fileName, const char* filter,
                            bool (CBenchDlg::*save)(const QString&))
{
    connect(Item<QAbstractButton>(id), &QAbstractButton::clicked, this, [=, this] {
        const QString path = QFileDialog::getSaveFileName(this, Text(title),
                                                          Text((m_project->folder / fileName).string()), Text(filter));
        if (!path.isEmpty())
            (this->*save)(path);
    });
}

void CBenchDlg::OpenFolder(const std::filesystem::path& folder)
{
    platform::Expected<bench::BenchProject> load = bench::LoadProject(folder);
    if (!load) {
        platform::MessageBox(this, load.error(), kProgramName, platform::kMbOk | platform::kMbIconStop);
        return;
    }
    m_project = std::move(*load);
    m_targets = bench::ProjectTargets(*m_project);
    m_labelFolder->setText(QStringLiteral("Проект: %1 (%2)")
                               .arg(Text(m_project->folder.string()), Text(bench::BuildDescription(*m_project))));
    OnStart();
}

void CBenchDlg::OnOpen()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Папка проекта IGN_nnnn"));
    if (!folder.isEmpty())
        OpenFolder(folder.toStdString());
}

void CBenchDlg::OnStart()
{
    if (m_worker || !m_project)
        return;
    bench::CommandLine run = m_line;
    bench::SweepSettings& settings = run.settings;
    settings.cylinders = m_comboCylinders->currentText().toInt();
    const int step = m_editStep->text().toInt();
    const std::optional<double> tolerance = bench::DecimalNumber(m_editTolerance->text().toStdString());
    const std::optional<double> delay = bench::DecimalNumber(m_editSensorDelay->text().toStdString());
    std::string refused;
    if (step < 1 || step > bench::LargestStep(settings))
        refused = platform::Format("Шаг должен быть от 1 до %i об/мин", bench::LargestStep(settings));
    else if (!tolerance || *tolerance < 0 || *tolerance > bench::kLargestToleranceDegrees)
        refused = platform::Format("Допуск должен быть от 0 до %.0f°", bench::kLargestToleranceDegrees);
    else if (!delay || *delay < 0 || *delay > bench::kLargestSensorDelayUs)
        refused = platform::Format("Задержка датчика должна быть от 0 до %.0f мкс", bench::kLargestSensorDelayUs);
    if (!refused.empty()) {
        platform::MessageBox(this, refused, kProgramName, platform::kMbOk);
        return;
    }
    settings.stepRpm = step;
    run.toleranceDegrees = *tolerance;
    settings.sensorDelayUs = *delay;
    m_stopRequested = false;
    m_progress->setValue(0);
    auto result = std::make_shared<bench::SweepResult>();
    m_worker = QThread::create([this, result, settings, image = m_project->image, facts = m_project->facts] {
        WindowProgress progress(&m_stopRequested, [this](int done, int total) {
            QMetaObject::invokeMethod(
                this, [this, done, total] { OnProgress(done, total); }, Qt::QueuedConnection);
        });
        *result = bench::RunSweep(image, facts, settings, &progress);
    });
    connect(m_worker, &QThread::finished, this, [this, result, run] {
        m_result = std::make_unique<bench::SweepResult>(std::move(*result));
        m_run = run;
        OnWorkerDone();
    });
    m_worker->start();
    EnableControls();
}

void CBenchDlg::OnStop()
{
    m_stopRequested = true;
}

void CBenchDlg::OnCancel()
{
    OnStop();
    CDialog::OnCancel();
}

void CBenchDlg::OnProgress(int done, int total)
{
    m_progress->setMaximum(total);
    m_progress->setValue(done);
}

void CBenchDlg::OnWorkerDone()
{
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    ShowResult();
    EnableControls();
    emit SweepFinished();
}

void CBenchDlg::ShowResult()
{
    m_verdict = bench::Judge(m_project->image, m_project->angleIndex, *m_result, m_run.toleranceDegrees);
    const QString title = Text(m_project->folder.filename().string());
    QChart* old = m_chartView->chart();
    m_chartView->setChart(bench::BuildSweepChart(*m_result, m_targets, title, m_verdict.misses));
    delete old;
    FillTable();

    std::string findings = bench::VerdictText(m_verdict, m_run.toleranceDegrees, m_run.settings.sensorDelayUs);
    findings += bench::FunctionsText(*m_result, bench::ChosenFunctionRpms(*m_project));
    findings += bench::OffsetText(bench::OffsetFromLabels(*m_result, m_targets));
    m_findings->setPlainText(Text(findings));
}

void CBenchDlg::FillTable()
{
    m_table->setRowCount(0);
    if (!m_result)
        return;
    const int role = m_comboCurve->currentIndex();
    const auto run = std::find_if(m_result->curves.begin(), m_result->curves.end(),
                                  [role](const bench::CurveRun& r) { return static_cast<int>(r.role) == role; });
    if (run == m_result->curves.end())
        return;
    for (const bench::SpeedRow& row : run->rows) {
        const int r = m_table->rowCount();
        m_table->insertRow(r);
        const auto cells = bench::TableCells(row, bench::TargetAt(m_targets[role], row.rpm));
        const bool missed =
            std::any_of(m_verdict.misses.begin(), m_verdict.misses.end(),
                        [&](const bench::PointMiss& m) { return m.role == run->role && m.rpm == row.rpm; });
        for (std::size_t c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(Text(cells[c]));
            if (missed) {
                item->setBackground(QColor(0xff, 0xcd, 0xd2));
                item->setToolTip(QStringLiteral("Здесь двигатель не получает выбранный угол"));
            }
            m_table->setItem(r, static_cast<int>(c), item);
        }
    }
}

void CBenchDlg::EnableControls()
{
    const bool idle = !m_worker;
    Item<QWidget>(kIdStart)->setEnabled(idle && m_project);
    Item<QWidget>(kIdStop)->setEnabled(!idle);
    Item<QWidget>(kIdOpen)->setEnabled(idle);
    Item<QWidget>(kIdSavePlot)->setEnabled(idle && m_result);
    Item<QWidget>(kIdSaveCsv)->setEnabled(idle && m_result);
}

bool CBenchDlg::SavePlot(const QString& path)
{
    const QImage image =
        bench::RenderSweepChart(*m_result, m_targets, Text(m_project->folder.filename().string()), m_verdict.misses);
    return Saved(image.save(path, "PNG"), path);
}

bool CBenchDlg::SaveCsv(const QString& path)
{
    platform::OutputFile file;
    return Saved(file.Open(path.toStdString()) && file.Write(bench::SweepCsv(*m_result, m_targets)) && file.Close(),
                 path);
}

bool CBenchDlg::Saved(bool ok, const QString& path)
{
    if (!ok)
        platform::MessageBox(this, "Не удалось записать " + path.toStdString(), kProgramName,
                             platform::kMbOk | platform::kMbIconStop);
    return ok;
}
