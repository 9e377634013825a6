#pragma once
// IgnitionBench's window: a project folder, the bench run off the window's
// thread with a progress bar and a stop button, the plot of every curve's
// realised advance against its chosen curve with the coil's dwell (a hover
// read-out of speed and advance), on a second page the plot of one transient
// case on the curve that the table shows, a table of the figures of one
// curve, and the verdict with every finding and note. A second project can be put beside the
// first; the plot (PNG), the figures (CSV) and the check sheet (PDF, or the
// printer) are exported, of a whole run only. The window can be resized and
// maximised, and used by keyboard alone: Enter starts the run, Tab goes
// through every control, Ctrl+C copies the table's chosen rows.
#include <QDialog>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "bench/core/bench_project.h"
#include "bench/core/bench_run.h"
#include "bench/core/command_line.h"
#include "bench/core/transient_figures.h"
#include "platform/expected.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTabWidget;

namespace bench {
class SweepChartView;
}

class CBenchDlg : public QDialog {
    Q_OBJECT
public:
    // The folder of the command line, or else the newest IGN_nnnn of the
    // current directory; the run starts as soon as the window is created.
    explicit CBenchDlg(const bench::CommandLine& line, QWidget* parent = nullptr);
    ~CBenchDlg() override;

    // Builds the window and opens the folder; DoModal does it if not done yet.
    void Create();
    int DoModal();

    // Loads a folder (and a second project to put beside it, if given) and
    // starts its run; a message box says why not, and a refused folder or
    // start leaves the window as it was.
    void OpenFolder(const std::filesystem::path& folder, const std::filesystem::path& compare = {});
    // Loads a second project to put beside the first and runs both again.
    void OpenCompare(const std::filesystem::path& folder);
    void OnStart();
    void OnStop();
    // Export of a whole run; the buttons ask for the file name first (and
    // where a link there leads). Written as a new file renamed over the name,
    // never through a link; false (with a message box) when the file cannot
    // be written or the run is not whole.
    bool SavePlot(const QString& path);
    bool SaveCsv(const QString& path);
    bool SaveSheet(const QString& path);

    bool Running() const { return m_worker != nullptr; }
    // The run shown, and the compared project's run beside it.
    const bench::BenchRun* Run() const { return m_run.get(); }
    const bench::BenchRun* ComparedRun() const { return m_compared.get(); }

    bench::SweepChartView* m_chartView = nullptr;
    bench::SweepChartView* m_transientView = nullptr;
    QTabWidget* m_plotTabs = nullptr;
    QComboBox* m_comboCase = nullptr;
    QTableWidget* m_table = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_labelFolder = nullptr;
    QLabel* m_labelHover = nullptr;
    // The plots' keys, wrapped to the width: the chart's own legend keeps to
    // one line and cuts off what does not fit.
    QLabel* m_labelKey = nullptr;
    QLabel* m_labelTransientKey = nullptr;
    QPlainTextEdit* m_findings = nullptr;
    QComboBox* m_comboStrokes = nullptr;
    QComboBox* m_comboCylinders = nullptr;
    QComboBox* m_comboCurve = nullptr;
    QLineEdit* m_editStep = nullptr;
    QLineEdit* m_editTolerance = nullptr;
    QLineEdit* m_editTransientTolerance = nullptr;
    QLineEdit* m_editJitter = nullptr;
    QLineEdit* m_editSensorDelay = nullptr;

signals:
    void SweepFinished();

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The folder's project, or nothing after a message box saying why not.
    std::optional<bench::BenchProject> Load(const std::filesystem::path& folder);
    // What the next run takes from the fields, or why not (a message box).
    std::optional<bench::BenchSettings> SettingsFromFields();
    // Starts the run of `project` (and of the compared one); the window takes
    // the project only now.
    void StartRun(bench::BenchProject project, std::optional<bench::BenchProject> compared);
    void OnProgress(int done, int total);
    void OnWorkerDone(std::shared_ptr<bench::BenchRun> run, std::shared_ptr<bench::BenchRun> compared);
    void ClearResult();
    void ShowResult();
    void FillTable();
    void FillRows();
    // The cases of the run, the worst one on the table's curve chosen.
    void FillCases();
    // The chosen case on the table's curve.
    void ShowTransient();
    void EnableControls();
    // Whether the shown result may be exported: a run that went to its end.
    bool Whole() const;
    // Says why nothing is exported when the run is not whole; returns Whole().
    bool ExportAllowed();
    void PrintSheet();
    // Reports a failed save; returns ok.
    bool Saved(const platform::Expected<void>& written);
    // The table's chosen rows as tab-separated lines under its head.
    QString ChosenRowsText() const;
    // Lets button `button` ask where to save, offering `fileName` in the
    // project folder, and save there.
    void ConnectSave(QPushButton* button, const char* title, const char* fileName, const char* filter,
                     bool (CBenchDlg::*save)(const QString&));

    bench::CommandLine m_line;
    bool m_created = false;
    // The project of the shown run (or of the run going on), and its pair.
    std::optional<bench::BenchProject> m_project;
    std::optional<bench::BenchProject> m_compareProject;
    std::unique_ptr<bench::BenchRun> m_run;
    std::unique_ptr<bench::BenchRun> m_compared;
    std::vector<bench::TransientFigures> m_figures;  // of m_run
    QThread* m_worker = nullptr;
    std::atomic<bool> m_stopRequested{false};
    QPushButton* m_buttonStart = nullptr;
    QPushButton* m_buttonStop = nullptr;
    QPushButton* m_buttonOpen = nullptr;
    QPushButton* m_buttonCompare = nullptr;
    QPushButton* m_buttonSavePlot = nullptr;
    QPushButton* m_buttonSaveCsv = nullptr;
    QPushButton* m_buttonSheet = nullptr;
    QPushButton* m_buttonPrint = nullptr;
    QSplitter* m_splitter = nullptr;  // the plots beside the table
};
