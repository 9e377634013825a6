// Renders every window of the programs offscreen to PNG files, for review
// and for the README: render_windows <output folder>. It renders the programs
// of programs.list and refuses to run when one of them has no renderer here.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <stdexcept>

#include "bench/app/bench_dlg.h"
#include "bench/plot/check_sheet_document.h"
#include "bench/plot/sweep_chart.h"
#include "calculator/app/calc_app.h"
#include "calculator/app/curve_wizard_dlg.h"
#include "platform/widgets/message_box.h"
#include "platform/widgets/translations.h"
#include "project/curves/angle_tables.h"
#include "project/curves/table_builder.h"
#include "project/source/project_reader.h"
#include "wizard/app/curve_file_dialog.h"
#include "wizard/app/master_app.h"
#include "wizard/app/master_dlg.h"
#include "wizard/app/project_file_dialog.h"
#include "wizard/generator/project_generator.h"

using namespace project;

namespace {

// The date the rendered projects and the check sheet carry.
const std::tm kRenderDate = [] {
    std::tm date{};
    date.tm_mday = 31;
    date.tm_mon = 11;
    date.tm_year = 126;
    return date;
}();

// Writes `file` in `out` with `save` and names it, or says that it failed.
void SaveAs(const QDir& out, const QString& file, const std::function<bool(const QString&)>& save)
{
    const QString name = out.filePath(file);
    if (save(name))
        std::printf("%s\n", qPrintable(name));
    else
        std::fprintf(stderr, "render_windows: could not write %s\n", qPrintable(name));
}

// The window as the user sees it.
void Save(QWidget* window, const QDir& out, const QString& file)
{
    QApplication::processEvents();
    SaveAs(out, file, [window](const QString& name) { return window->grab().save(name); });
}

// Waits until the curve page's realised-advance line says something other
// than `before`: the figures are worked out away from the page.
void AwaitRealised(CPage4* page, const QString& before)
{
    const auto* caption = page->Item<QLabel>(CPage4::kIdRealisedInfo);
    QElapsedTimer waited;
    waited.start();
    while (caption->text() == before && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Drags the 3000 rpm point of the curve page up by `pixels` with the mouse,
// as a user would, and lets go; the graph keeps the keyboard focus.
void DragPoint(CPage4* page, int pixels)
{
    QWidget* graph = page->m_ctlGraph;
    const project::CurveGraph mapping = page->Graph();
    constexpr int kPoint = 3;  // graph point 3 is the 3000 rpm speed point
    const QPointF from =
        QPointF(mapping.Column(kPoint), mapping.Row(page->m_dAngle[kPoint])) - graph->geometry().topLeft();
    const QPointF to = from - QPointF(0, pixels);
    const auto send = [graph](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, graph->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(graph, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Grabs the whole frame, as the user sees it, for each of the eight pages,
// moving on with each page's own Next so that the curves and the summary hold
// what a user who accepted every default would see.
void RenderWizard(const QDir& out)
{
    ProjectFileDialog chooser;   // never asked: nothing presses the load button
    CurveFileDialog curveFiles;  // never asked: nothing presses the file buttons
    CMasterApp app("render_windows", chooser, curveFiles);
    CMasterDlg* frame = app.CreateFrame();
    frame->show();
    for (int page = 0; page < CMasterDlg::kPageCount; ++page) {
        if (page == CMasterDlg::kPageCurveDefault)
            AwaitRealised(frame->m_pPageCurveDefault, QString());
        Save(frame, out, QStringLiteral("wizard_page%1.png").arg(page + 1));
        if (page == CMasterDlg::kPageCurveDefault) {
            // The same page with a point dragged: the start curve beside it,
            // the realised line following; then back to the preset.
            CPage4* curve = frame->m_pPageCurveDefault;
            const QString before = curve->Item<QLabel>(CPage4::kIdRealisedInfo)->text();
            DragPoint(curve, 30);
            AwaitRealised(curve, before);
            Save(frame, out, QStringLiteral("wizard_curve_drag.png"));
            curve->Undo();
        }
        frame->CurrentPage()->OnWizardNext();
    }
}

// The message the wizard shows when no assembler lies beside it: the longest
// message either program shows, in the lines its author broke it into.
void RenderMessageBox(const QDir& out)
{
    QTimer::singleShot(0, [&out] {
        QWidget* box = QApplication::activeModalWidget();
        Save(box, out, QStringLiteral("wizard_message.png"));
        box->close();
    });
    platform::MessageBox(nullptr, kNoAssemblerMessage, "Ошибка", platform::kMbIconStop);
}

// The calculator after a calculation by shaft speed with its start values,
// and the first step of its curve wizard.
void RenderCalculator(const QDir& out)
{
    CCalcApp app;
    CCalcDlg* calc = app.CreateMainWindow();
    calc->show();
    calc->m_radioSpeed->click();
    calc->OnCalculate();
    Save(calc, out, QStringLiteral("quorrel.png"));

    calc->m_radioWizard->click();
    QTimer::singleShot(0, calc, [calc, &out] {
        auto* wizard = calc->findChild<CCurveWizardDlg*>();
        Save(wizard, out, QStringLiteral("quorrel_wizard.png"));
        wizard->close();
    });
    calc->OnCalculate();
}

// The wizard's Finish without its window: the folder it made is not opened.
class QuietShell final : public platform::LocalShell {
public:
    void OpenFolder(const std::string&) override {}
};

// A project as the wizard makes it with every default but the default curve,
// which takes the preset given, in the current directory.
void MakeProject(int defaultCurvePreset)
{
    CurveState curves[3];
    const int presets[3] = {defaultCurvePreset, 0, 2};
    for (int k = 0; k < 3; ++k) {
        curves[k].m_nPreset = presets[k];
        curves[k].m_nAngleIndex = g_PresetAngleIndex[presets[k]];
        curves[k].m_strTable = BuildTableText(curves[k].m_nAngleIndex);
    }
    QuietShell shell;
    const platform::Expected<void> made =
        GenerateProject(shell, {0, 0, ENGINE_STOP, WARMING_SPARK}, {&curves[0], &curves[1], &curves[2]}, kRenderDate);
    if (!made)
        throw std::runtime_error(made.error());
}

// A clutch let in on a twin, on the default curve of the project that the
// wizard's version before the prediction wrote (a test fixture of that
// version) and on the one the wizard writes now for the same choices, side
// by side; in the current directory, as IGN_0003.
void RenderClutch(const QDir& out)
{
    const ProjectReading earlier = ReadProjectSource(EARLIER_PROJECT);
    if (!earlier)
        throw std::runtime_error(earlier.error());
    ProjectChoices choices = earlier->choices;
    for (CurveState* curve : {&choices.curveDefault, &choices.curve1, &choices.curve2})
        curve->m_strTable = BuildTableText(curve->m_nAngleIndex);
    QuietShell shell;
    const platform::Expected<void> made = GenerateProject(
        shell, choices.settings, {&choices.curveDefault, &choices.curve1, &choices.curve2}, kRenderDate);
    if (!made)
        throw std::runtime_error(made.error());
    bench::BenchSettings settings;
    settings.sweep.engine = {4, 2};
    std::vector<QChart*> charts;
    for (const char* folder : {EARLIER_PROJECT, "IGN_0003"}) {
        const platform::Expected<bench::BenchProject> project = bench::LoadProject(folder);
        if (!project)
            throw std::runtime_error(project.error());
        const bench::BenchRun run = bench::RunBench(*project, settings);
        for (const bench::TransientFigures& figures : bench::TransientFiguresOf(run.sweep))
            if (figures.role == bench::CurveRole::Default && figures.caseIndex == 0)
                charts.push_back(bench::BuildTransientChart(run, figures));
    }
    const QImage image = bench::RenderSideBySide(charts, QSize(640, 460));
    SaveAs(out, QStringLiteral("bench_clutch.png"), [&](const QString& name) { return image.save(name); });
}

// Every page of IGN_0001's check sheet as the PDF has it on paper, drawn by
// pdftoppm: check_sheet-1.png, check_sheet-2.png, ...
void RenderCheckSheet(const QDir& out)
{
    const platform::Expected<bench::BenchProject> project = bench::LoadProject("IGN_0001");
    if (!project)
        throw std::runtime_error(project.error());
    const bench::BenchRun run = bench::RunBench(*project, {});
    const platform::Expected<void> sheet = bench::WriteCheckSheetPdf("CHECK.pdf", *project, run, kRenderDate);
    if (!sheet)
        throw std::runtime_error(sheet.error());
    const QString pages = out.filePath(QStringLiteral("check_sheet"));
    if (QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                        QStringLiteral("72"), QStringLiteral("CHECK.pdf"), pages}) != 0)
        throw std::runtime_error("pdftoppm could not draw the check sheet's pages");
    std::printf("%s-N.png\n", qPrintable(pages));
}

void WaitForTheRun(CBenchDlg& dialog)
{
    QEventLoop loop;
    QObject::connect(&dialog, &CBenchDlg::SweepFinished, &loop, &QEventLoop::quit);
    loop.exec();
}

// The bench in a work folder of its own with the default project IGN_0001
// and IGN_0002 (another default curve): the window after its run, on the
// steady sweep and on the worst transient case, the plot it saves, the plot
// with IGN_0002 beside it, and the pages of IGN_0001's check sheet.
void RenderBench(const QDir& out)
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    QFile::copy(QStringLiteral(STAND_IN), QStringLiteral("MPASM.EXE"));
    QFile::setPermissions(QStringLiteral("MPASM.EXE"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    MakeProject(1);
    MakeProject(3);

    CBenchDlg dialog(bench::ParseCommandLine({"IGN_0001"}));
    dialog.Create();
    dialog.resize(1366, 768);  // a common laptop screen
    dialog.show();
    WaitForTheRun(dialog);
    Save(&dialog, out, QStringLiteral("bench_window.png"));
    dialog.m_plotTabs->setCurrentIndex(1);
    Save(&dialog, out, QStringLiteral("bench_window_transient.png"));
    dialog.m_plotTabs->setCurrentIndex(0);
    const auto plot = [&dialog](const QString& name) { return dialog.SavePlot(name); };
    SaveAs(out, QStringLiteral("bench_plot.png"), plot);
    dialog.OpenCompare("IGN_0002");
    WaitForTheRun(dialog);
    SaveAs(out, QStringLiteral("bench_compare.png"), plot);

    RenderCheckSheet(out);
    RenderClutch(out);
    QDir::setCurrent(previous);
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    platform::LoadToolkitTranslations();
    // Absolute: the bench is rendered in a work folder of its own.
    const QDir out(QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots")).absolutePath());
    QDir().mkpath(out.path());
    const std::map<QString, std::function<void()>> renderers = {
        {QStringLiteral("Flintara"),
         [&out] {
             RenderWizard(out);
             RenderMessageBox(out);
         }},
        {QStringLiteral("Quorrel"), [&out] { RenderCalculator(out); }},
        {QStringLiteral("IgnitionBench"), [&out] { RenderBench(out); }},
    };
    const QStringList programs = QStringLiteral(IGN_PROGRAMS).split(u',');
    for (const QString& program : programs)
        if (!renderers.contains(program)) {
            std::fprintf(stderr, "render_windows: no renderer for %s of programs.list\n", qPrintable(program));
            return 1;
        }
    for (const QString& program : programs)
        renderers.at(program)();
    return 0;
}
