#include "bench/app/bench_dlg.h"

#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QChart>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <ctime>

#include "bench/app/bench_report.h"
#include "bench/app/bench_tips.h"
#include "bench/core/comparison.h"
#include "bench/core/decimal_text.h"
#include "bench/plot/check_sheet_document.h"
#include "bench/plot/sweep_chart.h"
#include "platform/format.h"
#include "platform/output_file.h"
#include "platform/widgets/message_box.h"
#include "platform/widgets/save_target.h"

namespace {

constexpr char kProgramName[] = "IgnitionBench";
const QSize kStartSize(1240, 820);

// The columns a compared project adds to the table.
constexpr const char* kComparedHeads[] = {"УОЗ сравн., °", "разница, °"};
// What the sweep's markers mean, under the names of its lines.
constexpr char kSweepMarkers[] =
    "Закрашенный значок — УОЗ стенда в точке кривой, полый — выбранная кривая, ◇ — искра при выходе элемента";

// The run's port to the window: progress is posted to the window's thread,
// scaled to the part of the whole work that this run is; the stop request is
// read from the flag the stop button sets.
class WindowProgress : public bench::SweepProgress {
public:
    WindowProgress(const std::atomic<bool>* stop, std::function<void(int, int)> post, int part, int parts)
        : m_stop(stop), m_post(std::move(post)), m_part(part), m_parts(parts)
    {
    }
    void Advanced(int done, int total) override { m_post(m_part * total + done, m_parts * total); }
    bool Cancelled() const override { return m_stop->load(); }

private:
    const std::atomic<bool>* m_stop;
    std::function<void(int, int)> m_post;
    int m_part, m_parts;
};

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

std::tm Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// A control gets the name by which its tooltip finds it.
template <class Widget>
Widget* Named(const char* name, Widget* widget)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

QPushButton* Button(const char* name, const char* text, QWidget* parent)
{
    return Named(name, new QPushButton(QString::fromUtf8(text), parent));
}

QLineEdit* Field(const QString& text, int widthChars, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setMaximumWidth(edit->fontMetrics().averageCharWidth() * widthChars + 16);
    return edit;
}

QLabel* KeyLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    return label;
}

// The chart's key in its label instead of its own legend: each entry a square
// of its colour and its name, kept together on a line; `more` under them.
void ShowKey(QChart* chart, QLabel* label, const char* more)
{
    QStringList entries;
    for (QLegendMarker* marker : chart->legend()->markers())
        if (marker->isVisible())
            entries << QStringLiteral("<span style='color:%1'>■</span>&nbsp;%2")
                           .arg(marker->brush().color().name(),
                                marker->label().toHtmlEscaped().replace(u' ', QStringLiteral("&nbsp;")));
    QString key = entries.join(QStringLiteral(" &nbsp; "));
    if (!key.isEmpty() && more)
        key += QStringLiteral("<br>") + QString::fromUtf8(more);
    label->setText(key);
    chart->legend()->hide();  // its markers hide with it: read first
}

}  // namespace

static QIcon LoadProgramIcon()
{
    Q_INIT_RESOURCE(bench_resources);
    return QIcon(QStringLiteral(":/bench/icon_128.svg"));
}

CBenchDlg::CBenchDlg(const bench::CommandLine& line, QWidget* parent) : QDialog(parent), m_line(line)
{
    setWindowIcon(LoadProgramIcon());
    setWindowTitle(QStringLiteral("Стенд прошивки зажигания — IgnitionBench"));
    // Not a wizard's dialog: the plot grows with the window.
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
}

CBenchDlg::~CBenchDlg()
{
    if (m_worker) {
        m_stopRequested = true;
        m_worker->wait();
    }
}

int CBenchDlg::DoModal()
{
    Create();
    resize(kStartSize.boundedTo(screen()->availableSize()));
    return exec();
}

void CBenchDlg::Create()
{
    if (m_created)
        return;
    m_created = true;

    auto* title = new QLabel(QStringLiteral("<b>Стенд прошивки зажигания</b>"), this);
    auto* icon = new QLabel(this);
    icon->setPixmap(windowIcon().pixmap(32, 32));
    m_labelFolder = new QLabel(this);
    m_labelFolder->setWordWrap(true);
    m_labelFolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_buttonOpen = Button("open", "Открыть папку...", this);
    m_buttonCompare = Button("compare", "Сравнить с…", this);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(title);
    top->addSpacing(12);
    top->addWidget(m_labelFolder, 1);
    top->addWidget(m_buttonOpen);
    top->addWidget(m_buttonCompare);

    const bench::SweepSettings& sweep = m_line.settings.sweep;
    const bench::Tolerances& tolerances = m_line.settings.tolerances;
    auto choices = [this](const auto& values, int current) {
        auto* combo = new QComboBox(this);
        for (const int value : values)
            combo->addItem(QString::number(value));
        combo->setCurrentText(QString::number(current));
        return combo;
    };
    m_comboStrokes = Named("strokes", choices(bench::kStrokeChoices, sweep.engine.strokes));
    m_comboCylinders = Named("cylinders", choices(bench::kCylinderChoices, sweep.engine.cylinders));
    m_editStep = Named("step", Field(QString::number(sweep.stepRpm), 6, this));
    m_editTolerance = Named("tolerance", Field(QString::number(tolerances.degrees), 5, this));
    m_editTransientTolerance =
        Named("transientTolerance", Field(QString::number(tolerances.transientDegrees), 5, this));
    m_editJitter = Named("jitter", Field(QString::number(sweep.transients.jitterPercent), 5, this));
    m_editSensorDelay = Named("sensorDelay", Field(QString::number(sweep.sensorDelayUs), 6, this));
    m_buttonStart = Button("start", "Запустить", this);
    // Enter in any field starts the run, whichever button comes first.
    m_buttonStart->setDefault(true);
    m_buttonStop = Button("stop", "Остановить", this);
    auto* fields = new QHBoxLayout;
    const struct {
        const char* label;
        QWidget* field;
    } kFields[] = {
        {"Тактов:", m_comboStrokes},
        {"Цилиндров:", m_comboCylinders},
        {"Шаг, об/мин:", m_editStep},
        {"Допуск, °:", m_editTolerance},
        {"при изменении оборотов, °:", m_editTransientTolerance},
        {"Неравномерность, %:", m_editJitter},
        {"Задержка датчика, мкс:", m_editSensorDelay},
    };
    for (const auto& [label, field] : kFields) {
        auto* text = new QLabel(QString::fromUtf8(label), this);
        text->setBuddy(field);  // and shows the field's tip
        fields->addWidget(text);
        fields->addWidget(field);
        fields->addSpacing(8);
    }
    fields->addStretch(1);
    fields->addWidget(m_buttonStart);
    fields->addWidget(m_buttonStop);

    m_chartView = Named("sweepPlot", new bench::SweepChartView(this));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumSize(420, 300);
    m_transientView = Named("transientPlot", new bench::SweepChartView(this));
    m_transientView->setRenderHint(QPainter::Antialiasing);
    m_labelKey = KeyLabel(this);
    m_labelTransientKey = KeyLabel(this);
    auto* sweepPage = new QWidget(this);
    auto* sweepLayout = new QVBoxLayout(sweepPage);
    sweepLayout->setContentsMargins(0, 0, 0, 0);
    sweepLayout->addWidget(m_chartView, 1);
    sweepLayout->addWidget(m_labelKey);
    m_comboCase = Named("case", new QComboBox(this));
    m_comboCase->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* transientPage = new QWidget(this);
    auto* transientLayout = new QVBoxLayout(transientPage);
    transientLayout->setContentsMargins(0, 4, 0, 0);
    auto* caseRow = new QHBoxLayout;
    caseRow->addWidget(new QLabel(QStringLiteral("Случай:"), this));
    caseRow->addWidget(m_comboCase);
    caseRow->addWidget(new QLabel(QStringLiteral("характеристика — та, что в таблице"), this));
    caseRow->addStretch(1);
    transientLayout->addLayout(caseRow);
    transientLayout->addWidget(m_transientView, 1);
    transientLayout->addWidget(m_labelTransientKey);
    // Each plot gets the whole height: the cases' sparks need it as much as the sweep.
    m_plotTabs = new QTabWidget(this);
    Named("plotTabs", m_plotTabs->tabBar());
    m_plotTabs->addTab(sweepPage, QStringLiteral("Установившиеся обороты"));
    m_plotTabs->addTab(transientPage, QStringLiteral("Изменение оборотов"));
    m_labelHover = new QLabel(this);
    auto* plotSide = new QWidget(this);
    auto* plotLayout = new QVBoxLayout(plotSide);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    plotLayout->addWidget(m_plotTabs, 1);
    plotLayout->addWidget(m_labelHover);
    m_comboCurve = Named("curve", new QComboBox(this));
    for (const bench::CurveRole role : bench::kCurveRoles)
        m_comboCurve->addItem(QString::fromUtf8(bench::CurveName(role)));
    m_table = Named("table", new QTableWidget(0, static_cast<int>(bench::kTableHeads.size()), this));
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab goes on to the next control, as everywhere; arrows move in the table.
    m_table->setTabKeyNavigation(false);
    m_table->installEventFilter(this);
    auto* tableSide = new QWidget(this);
    auto* tableLayout = new QVBoxLayout(tableSide);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(m_comboCurve);
    tableLayout->addWidget(m_table, 1);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->addWidget(plotSide);
    m_splitter->addWidget(tableSide);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);

    m_findings = Named("findings", new QPlainTextEdit(this));
    m_findings->setReadOnly(true);
    // Reached by Tab, and scrolled and copied from by keys.
    m_findings->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_findings->setMaximumHeight(m_findings->fontMetrics().lineSpacing() * 7 + 12);

    m_progress = Named("progress", new QProgressBar(this));
    m_buttonSheet = Button("sheet", "Лист проверки…", this);
    m_buttonPrint = Button("print", "Печать…", this);
    m_buttonSavePlot = Button("savePlot", "Сохранить график...", this);
    m_buttonSaveCsv = Button("saveCsv", "Сохранить таблицу...", this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_progress, 1);
    for (QPushButton* button : {m_buttonSheet, m_buttonPrint, m_buttonSavePlot, m_buttonSaveCsv})
        bottom->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(fields);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_findings);
    layout->addLayout(bottom);

    for (const WidgetTip& tip : BenchWindowTips())
        if (QWidget* control = findChild<QWidget*>(QString::fromUtf8(tip.name)))
            control->setToolTip(QString::fromUtf8(tip.text));
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy())
            label->setToolTip(label->buddy()->toolTip());

    connect(m_comboCurve, &QComboBox::currentIndexChanged, this, [this] {
        FillTable();
        ShowTransient();
    });
    connect(m_comboCase, &QComboBox::currentIndexChanged, this, [this] { ShowTransient(); });
    for (bench::SweepChartView* view : {m_chartView, m_transientView})
        connect(view, &bench::SweepChartView::Hovered, this, [this](double rpm, double degrees, bool inside) {
            m_labelHover->setText(inside ? QStringLiteral("%1 об/мин, УОЗ %2°").arg(qRound(rpm)).arg(degrees, 0, 'f', 1)
                                         : QString());
        });
    connect(m_buttonOpen, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Папка проекта IGN_nnnn"));
        if (!folder.isEmpty())
            OpenFolder(folder.toStdString());
    });
    connect(m_buttonCompare, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Проект для сравнения (папка IGN_nnnn)"));
        if (!folder.isEmpty())
            OpenCompare(folder.toStdString());
    });
    connect(m_buttonStart, &QPushButton::clicked, this, &CBenchDlg::OnStart);
    connect(m_buttonStop, &QPushButton::clicked, this, &CBenchDlg::OnStop);
    connect(m_buttonPrint, &QPushButton::clicked, this, &CBenchDlg::PrintSheet);
    ConnectSave(m_buttonSavePlot, "Сохранить график", bench::kPlotName, "Рисунок PNG (*.png)", &CBenchDlg::SavePlot);
    ConnectSave(m_buttonSaveCsv, "Сохранить таблицу", bench::kCsvName, "Таблица CSV (*.csv)", &CBenchDlg::SaveCsv);
    ConnectSave(m_buttonSheet, "Лист проверки", "CHECK.pdf", "Документ PDF (*.pdf)", &CBenchDlg::SaveSheet);

    const std::optional<std::filesystem::path> folder =
        m_line.folder.empty() ? bench::NewestProjectFolder(std::filesystem::current_path()) : m_line.folder;
    if (folder)
        OpenFolder(*folder, m_line.compare);
    else
        m_labelFolder->setText(QStringLiteral("В этой папке нет проектов IGN_nnnn: откройте папку проекта."));
    EnableControls();
}

void CBenchDlg::ConnectSave(QPushButton* button, const char* title, const char* fileName, const char* filter,
                            bool (CBenchDlg::*save)(const QString&))
{
    connect(button, &QPushButton::clicked, this, [=, this] {
        // The question of replacing is asked once, about the file that will
        // change: where a link at the name leads.
        const QString chosen =
            QFileDialog::getSaveFileName(this, Text(title), Text((m_project->folder / fileName).string()), Text(filter),
                                         nullptr, QFileDialog::DontConfirmOverwrite);
        if (chosen.isEmpty())
            return;
        // The folder as the dialog went into it, through links too: the
        // user chose it.
        const std::filesystem::path picked = chosen.toStdString();
        std::error_code error;
        std::filesystem::path folder = std::filesystem::weakly_canonical(picked.parent_path(), error);
        if (error)
            folder = picked.parent_path();
        if (const std::optional<std::string> target =
                platform::ConfirmedSaveTarget(this, (folder / picked.filename()).string(), kProgramName))
            (this->*save)(Text(*target));
    });
}

std::optional<bench::BenchSettings> CBenchDlg::SettingsFromFields()
{
    bench::BenchSettings settings = m_line.settings;
    settings.sweep.engine.strokes = m_comboStrokes->currentText().toInt();
    settings.sweep.engine.cylinders = m_comboCylinders->currentText().toInt();
    bool stepIsNumber = false;
    const int step = m_editStep->text().trimmed().toInt(&stepIsNumber);
    // A decimal field's value, when it lies within [0, largest].
    auto within = [](const QLineEdit* edit, double largest) {
        return bench::DecimalWithin(edit->text().trimmed().toStdString(), largest);
    };
    const std::optional<double> tolerance = within(m_editTolerance, bench::kLargestToleranceDegrees);
    const std::optional<double> transientTolerance = within(m_editTransientTolerance, bench::kLargestToleranceDegrees);
    const std::optional<double> jitter = within(m_editJitter, bench::kLargestJitterPercent);
    const std::optional<double> delay = within(m_editSensorDelay, bench::kLargestSensorDelayUs);
    std::string refused;
    if (!stepIsNumber || step < 1 || step > bench::LargestStep(settings.sweep))
        refused = platform::Format("Шаг должен быть от 1 до %i об/мин", bench::LargestStep(settings.sweep));
    else if (!tolerance)
        refused = platform::Format("Допуск должен быть от 0 до %.0f°", bench::kLargestToleranceDegrees);
    else if (!transientTolerance)
        refused = platform::Format("Допуск при изменении оборотов должен быть от 0 до %.0f°",
                                   bench::kLargestToleranceDegrees);
    else if (!jitter)
        refused = platform::Format("Неравномерность должна быть от 0 до %.0f %%", bench::kLargestJitterPercent);
    else if (!delay)
        refused = platform::Format("Задержка датчика должна быть от 0 до %.0f мкс", bench::kLargestSensorDelayUs);
    if (!refused.empty()) {
        platform::MessageBox(this, refused, kProgramName, platform::kMbOk);
        return std::nullopt;
    }
    settings.sweep.stepRpm = step;
    settings.tolerances.degrees = *tolerance;
    settings.tolerances.transientDegrees = *transientTolerance;
    settings.sweep.transients.jitterPercent = *jitter;
    settings.sweep.sensorDelayUs = *delay;
    return settings;
}

std::optional<bench::BenchProject> CBenchDlg::Load(const std::filesystem::path& folder)
{
    platform::Expected<bench::BenchProject> load = bench::LoadProject(folder);
    if (!load) {
        platform::MessageBox(this, load.error(), kProgramName, platform::kMbOk | platform::kMbIconStop);
        return std::nullopt;
    }
    return std::move(*load);
}

void CBenchDlg::OpenFolder(const std::filesystem::path& folder, const std::filesystem::path& compare)
{
    if (m_worker)
        return;
    std::optional<bench::BenchProject> project = Load(folder);
    if (!project)
        return;
    // Another project: the comparison with the previous one ends, unless a
    // new one is given with it (both go into the one run).
    std::optional<bench::BenchProject> other = compare.empty() ? std::nullopt : Load(compare);
    StartRun(std::move(*project), std::move(other));
}

void CBenchDlg::OpenCompare(const std::filesystem::path& folder)
{
    if (m_worker || !m_project)
        return;
    if (std::optional<bench::BenchProject> other = Load(folder))
        StartRun(*m_project, std::move(other));
}

void CBenchDlg::OnStart()
{
    if (!m_worker && m_project)
        StartRun(*m_project, m_compareProject);
}

void CBenchDlg::StartRun(bench::BenchProject project, std::optional<bench::BenchProject> compared)
{
    if (m_worker)
        return;
    const std::optional<bench::BenchSettings> settings = SettingsFromFields();
    if (!settings)
        return;  // the window stays as it was
    m_project = std::move(project);
    m_compareProject = std::move(compared);
    ClearResult();
    QString folderText = QStringLiteral("Проект: %1 (%2)")
                             .arg(Text(m_project->folder.string()), Text(bench::BuildDescription(*m_project)));
    if (m_compareProject)
        folderText += QStringLiteral("; сравнение с %1").arg(Text(m_compareProject->folder.string()));
    m_labelFolder->setText(folderText);
    m_stopRequested = false;
    m_progress->setValue(0);
    auto run = std::make_shared<bench::BenchRun>();
    auto other = m_compareProject ? std::make_shared<bench::BenchRun>() : nullptr;
    const int parts = other ? 2 : 1;
    m_worker = QThread::create(
        [this, run, other, parts, settings = *settings, project = *m_project, otherProject = m_compareProject] {
            auto post = [this](int done, int total) {
                QMetaObject::invokeMethod(
                    this, [this, done, total] { OnProgress(done, total); }, Qt::QueuedConnection);
            };
            WindowProgress first(&m_stopRequested, post, 0, parts);
            *run = bench::RunBench(project, settings, &first);
            if (other) {
                WindowProgress second(&m_stopRequested, post, 1, parts);
                *other = bench::RunBench(*otherProject, settings, &second);
            }
        });
    connect(m_worker, &QThread::finished, this, [this, run, other] { OnWorkerDone(run, other); });
    m_worker->start();
    EnableControls();
}

void CBenchDlg::OnStop()
{
    m_stopRequested = true;
}

void CBenchDlg::reject()
{
    OnStop();
    QDialog::reject();
}

void CBenchDlg::OnProgress(int done, int total)
{
    m_progress->setMaximum(total);
    m_progress->setValue(done);
}

void CBenchDlg::OnWorkerDone(std::shared_ptr<bench::BenchRun> run, std::shared_ptr<bench::BenchRun> compared)
{
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    m_run = std::make_unique<bench::BenchRun>(std::move(*run));
    if (compared)
        m_compared = std::make_unique<bench::BenchRun>(std::move(*compared));
    ShowResult();
    EnableControls();
    emit SweepFinished();
}

void CBenchDlg::ClearResult()
{
    m_run.reset();
    m_compared.reset();
    m_figures.clear();
    for (bench::SweepChartView* view : {m_chartView, m_transientView}) {
        QChart* old = view->chart();
        view->setChart(new QChart);
        delete old;
    }
    const QSignalBlocker quiet(m_comboCase);
    m_comboCase->clear();
    m_table->setRowCount(0);
    m_findings->clear();
    m_labelHover->clear();
    m_labelKey->clear();
    m_labelTransientKey->clear();
}

void CBenchDlg::ShowResult()
{
    const QString title = Text(bench::RunTitle(*m_project, m_run->settings));
    QChart* old = m_chartView->chart();
    m_chartView->setChart(bench::BuildSweepChart(*m_run, title, m_compared.get()));
    delete old;
    ShowKey(m_chartView->chart(), m_labelKey, kSweepMarkers);
    FillTable();
    FillCases();
    std::string findings = bench::FindingsText(*m_run);
    if (m_compared && !m_run->sweep.cancelled && !m_compared->sweep.cancelled)
        findings += '\n' + bench::ComparisonText(*m_run, *m_compared, bench::ProjectName(*m_project),
                                                 bench::ProjectName(*m_compareProject));
    m_findings->setPlainText(Text(findings));
}

void CBenchDlg::FillTable()
{
    m_table->setRowCount(0);
    QStringList heads;
    for (const char* head : bench::kTableHeads)
        heads << QString::fromUtf8(head);
    if (m_compared)
        for (const char* head : kComparedHeads)
            heads << QString::fromUtf8(head);
    m_table->setColumnCount(static_cast<int>(heads.size()));
    m_table->setHorizontalHeaderLabels(heads);
    FillRows();
    // Each column as wide as its widest cell, the table as wide as its
    // columns: nothing cut short, nothing to scroll sideways to.
    m_table->resizeColumnsToContents();
    m_table->setMinimumWidth(m_table->horizontalHeader()->length() + m_table->verticalScrollBar()->sizeHint().width() +
                             2 * m_table->frameWidth());
    // The splitter keeps the sizes it had: the table side takes what its new
    // columns need from the plots.
    QList<int> sizes = m_splitter->sizes();
    const int lacking = m_splitter->widget(1)->minimumSizeHint().width() - sizes[1];
    if (lacking > 0) {
        sizes[0] -= lacking;
        sizes[1] += lacking;
        m_splitter->setSizes(sizes);
    }
}

void CBenchDlg::FillRows()
{
    if (!m_run)
        return;
    const auto role = static_cast<bench::CurveRole>(m_comboCurve->currentIndex());
    const auto curve = std::find_if(m_run->sweep.curves.begin(), m_run->sweep.curves.end(),
                                    [role](const bench::CurveRun& r) { return r.role == role; });
    if (curve == m_run->sweep.curves.end())
        return;
    const bench::CurveTargets& targets = m_run->targets[static_cast<int>(role)];
    for (const bench::SpeedRow& row : curve->rows) {
        const int r = m_table->rowCount();
        m_table->insertRow(r);
        std::vector<std::string> cells;
        for (const std::string& cell : bench::TableCells(row, bench::TargetAt(targets, row.rpm)))
            cells.push_back(cell);
        if (m_compared) {
            const std::optional<double> other = bench::RealisedAt(m_compared->sweep, role, row.rpm);
            cells.push_back(other ? bench::DecimalText(*other) : std::string());
            cells.push_back(other && row.advanceMean ? bench::SignedText(*other - *row.advanceMean) : std::string());
        }
        const bool missed = std::any_of(m_run->verdict.misses.begin(), m_run->verdict.misses.end(),
                                        [&](const bench::PointMiss& m) { return m.role == role && m.rpm == row.rpm; });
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

void CBenchDlg::FillCases()
{
    m_figures = bench::TransientFiguresOf(m_run->sweep);
    const auto role = static_cast<bench::CurveRole>(m_comboCurve->currentIndex());
    std::size_t worst = 0;
    double largest = -1e9;
    for (const bench::TransientFigures& figures : m_figures) {
        const bench::TransientBand* band = figures.WorstBand();
        if (figures.role == role && band && band->meanOverAdvance > largest) {
            largest = band->meanOverAdvance;
            worst = figures.caseIndex;
        }
    }
    {
        const QSignalBlocker quiet(m_comboCase);
        m_comboCase->clear();
        for (const bench::TransientCase& c : m_run->sweep.cases)
            m_comboCase->addItem(Text(c.name));
        m_comboCase->setCurrentIndex(m_run->sweep.cases.empty() ? -1 : static_cast<int>(worst));
    }
    ShowTransient();
}

void CBenchDlg::ShowTransient()
{
    const auto role = static_cast<bench::CurveRole>(m_comboCurve->currentIndex());
    const auto c = static_cast<std::size_t>(m_comboCase->currentIndex());
    const auto figures = std::find_if(m_figures.begin(), m_figures.end(), [&](const bench::TransientFigures& f) {
        return f.role == role && f.caseIndex == c;
    });
    QChart* old = m_transientView->chart();
    m_transientView->setChart(figures == m_figures.end() ? new QChart : bench::BuildTransientChart(*m_run, *figures));
    delete old;
    ShowKey(m_transientView->chart(), m_labelTransientKey, nullptr);
}

void CBenchDlg::EnableControls()
{
    const bool idle = !m_worker;
    m_buttonStart->setEnabled(idle && m_project);
    m_buttonStop->setEnabled(!idle);
    m_buttonOpen->setEnabled(idle);
    m_buttonCompare->setEnabled(idle && m_project);
    for (QPushButton* button : {m_buttonSavePlot, m_buttonSaveCsv, m_buttonSheet, m_buttonPrint})
        button->setEnabled(Whole());
}

bool CBenchDlg::Whole() const
{
    return !m_worker && m_run && !m_run->sweep.cancelled && (!m_compared || !m_compared->sweep.cancelled);
}

bool CBenchDlg::ExportAllowed()
{
    if (!Whole())
        platform::MessageBox(this,
                             "Развёртка не дошла до конца: её результат не сохраняется и не печатается. "
                             "Запустите развёртку снова.",
                             kProgramName, platform::kMbOk | platform::kMbIconStop);
    return Whole();
}

bool CBenchDlg::SavePlot(const QString& path)
{
    if (!ExportAllowed())
        return false;
    const QImage image =
        bench::RenderBenchPlot(*m_run, Text(bench::RunTitle(*m_project, m_run->settings)), m_compared.get());
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    return Saved(platform::ReplaceFile(path.toStdString(),
                                       std::string_view(png.data().constData(), static_cast<std::size_t>(png.size()))));
}

bool CBenchDlg::SaveCsv(const QString& path)
{
    if (!ExportAllowed())
        return false;
    const bench::CsvFacts facts = bench::RunFacts(*m_project, m_run->settings, Now());
    const std::string csv =
        m_compared ? bench::RunCsv(*m_run, bench::CsvForm::Russian, facts, *m_compared,
                                   bench::ProjectName(*m_project), bench::ProjectName(*m_compareProject))
                   : bench::RunCsv(*m_run, bench::CsvForm::Russian, facts);
    return Saved(platform::ReplaceFile(path.toStdString(), csv));
}

bool CBenchDlg::SaveSheet(const QString& path)
{
    if (!ExportAllowed())
        return false;
    return Saved(bench::WriteCheckSheetPdf(path.toStdString(), *m_project, *m_run, Now()));
}

void CBenchDlg::PrintSheet()
{
    if (!ExportAllowed())
        return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Печать листа проверки"));
    if (dialog.exec() == QDialog::Accepted)
        bench::PrintCheckSheet(printer, *m_project, *m_run, Now());
}

bool CBenchDlg::Saved(const platform::Expected<void>& written)
{
    if (!written)
        platform::MessageBox(this, written.error(), kProgramName, platform::kMbOk | platform::kMbIconStop);
    return written.has_value();
}

QString CBenchDlg::ChosenRowsText() const
{
    QStringList cells;
    for (int c = 0; c < m_table->columnCount(); ++c)
        cells << m_table->horizontalHeaderItem(c)->text();
    QString text = cells.join(u'\t') + u'\n';
    QList<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int r : rows) {
        cells.clear();
        for (int c = 0; c < m_table->columnCount(); ++c)
            cells << (m_table->item(r, c) ? m_table->item(r, c)->text() : QString());
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

bool CBenchDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The chosen rows whole, as a spreadsheet takes them, not one cell.
        if (key->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(ChosenRowsText());
            return true;
        }
        // Ctrl+Tab leaves the table too, as it leaves a box that takes Tab.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && key->modifiers() & Qt::ControlModifier) {
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
