// Renders every window of the programs offscreen to PNG files, for review
// and for the README: render_windows <output folder>.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "calculator/app/calc_app.h"
#include "calculator/app/curve_wizard_dlg.h"
#include "platform/widgets/message_box.h"
#include "platform/widgets/translations.h"
#include "wizard/app/curve_file_dialog.h"
#include "wizard/app/master_app.h"
#include "wizard/app/master_dlg.h"
#include "wizard/app/project_file_dialog.h"
#include "wizard/generator/project_generator.h"

using namespace project;

namespace {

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
        QApplication::processEvents();
        const QString name = out.filePath(QStringLiteral("wizard_page%1.png").arg(page + 1));
        frame->grab().save(name);
        std::printf("%s\n", qPrintable(name));
        frame->CurrentPage()->OnWizardNext();
    }
}

void Save(QWidget* window, const QDir& out, const char* file)
{
    QApplication::processEvents();
    const QString name = out.filePath(QString::fromLatin1(file));
    window->grab().save(name);
    std::printf("%s\n", qPrintable(name));
}

// The message the wizard shows when no assembler lies beside it: the longest
// message either program shows, in the lines its author broke it into.
void RenderMessageBox(const QDir& out)
{
    QTimer::singleShot(0, [&out] {
        QWidget* box = QApplication::activeModalWidget();
        Save(box, out, "wizard_message.png");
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
    Save(calc, out, "quorrel.png");

    calc->m_radioWizard->click();
    QTimer::singleShot(0, calc, [calc, &out] {
        auto* wizard = calc->findChild<CCurveWizardDlg*>();
        Save(wizard, out, "quorrel_wizard.png");
        wizard->close();
    });
    calc->OnCalculate();
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    platform::LoadToolkitTranslations();
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    QDir().mkpath(out.path());
    RenderWizard(out);
    RenderMessageBox(out);
    RenderCalculator(out);
    return 0;
}
