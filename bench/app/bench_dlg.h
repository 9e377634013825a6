#pragma once
// IgnitionBench's window: a project folder, the sweep run off the window's
// thread with a progress bar and a stop button, the plot of every curve's
// realised advance against its targets with the coil's dwell, a table of the
// figures of one curve, the functions' findings and the verdict, and export
// of the plot (PNG) and the figures (CSV).
#include <QThread>
#include <atomic>
#include <memory>
#include <optional>

#include "bench/core/bench_project.h"
#include "bench/core/command_line.h"
#include "bench/core/report.h"
#include "platform/widgets/dialog.h"

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTableWidget;

class CBenchDlg : public platform::CDialog {
    Q_OBJECT
public:
    enum ControlId {
        kIdFolder = 1201,
        kIdOpen = 1202,
        kIdCylinders = 1203,
        kIdStep = 1204,
        kIdStart = 1205,
        kIdStop = 1206,
        kIdFindings = 1207,
        kIdSavePlot = 1208,
        kIdSaveCsv = 1209,
        kIdCurve = 1210,
        kIdTolerance = 1211,
        kIdSensorDelay = 1212,
    };

    // The folder of the command line, or else the newest IGN_nnnn of the
    // current directory; the sweep starts as soon as the window opens.
    explicit CBenchDlg(const bench::CommandLine& line, QWidget* parent = nullptr);
    ~CBenchDlg() override;

    // Loads a folder and starts its sweep; a message box says why not.
    void OpenFolder(const std::filesystem::path& folder);
    void OnOpen();
    void OnStart();
    void OnStop();
    // Export; the buttons ask for the file name first. False (with a message
    // box) when the file cannot be written.
    bool SavePlot(const QString& path);
    bool SaveCsv(const QString& path);

    bool Running() const { return m_worker != nullptr; }
    const bench::SweepResult* Result() const { return m_result.get(); }

    QChartView* m_chartView = nullptr;
    QTableWidget* m_table = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_labelFolder = nullptr;
    QPlainTextEdit* m_findings = nullptr;
    QComboBox* m_comboCylinders = nullptr;
    QComboBox* m_comboCurve = nullptr;
    QLineEdit* m_editStep = nullptr;
    QLineEdit* m_editTolerance = nullptr;
    QLineEdit* m_editSensorDelay = nullptr;

signals:
    void SweepFinished();

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    // Reports a failed save; returns ok.
    bool Saved(bool ok, const QString& path);
    // Lets button `id` ask where to save, offering `fileName` in the project
    // folder, and save there.
    void ConnectSave(int id, const char* title, const char* fileName, const char* filter,
                     bool (CBenchDlg::*save)(const QString&));
    void OnProgress(int done, int total);
    void OnWorkerDone();
    void ShowResult();
    void FillTable();
    void EnableControls();

    // What the window was started with; the fields then hold what the next
    // sweep takes, and m_run what the shown result was made with.
    bench::CommandLine m_line;
    bench::CommandLine m_run;
    std::optional<bench::BenchProject> m_project;
    std::unique_ptr<bench::SweepResult> m_result;
    bench::Verdict m_verdict;
    bench::RoleTargets m_targets;
    QThread* m_worker = nullptr;
    std::atomic<bool> m_stopRequested{false};
};
