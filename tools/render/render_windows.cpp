// Renders every window of the programs offscreen to PNG files, for review
// and for the README: render_windows <output folder>.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

#include "wizard/app/master_app.h"
#include "wizard/app/master_dlg.h"

namespace {

// Grabs the whole frame, as the user sees it, for each of the eight pages.
void RenderWizard(const QDir& out)
{
    CMasterApp app("render_windows");
    CMasterDlg* frame = app.CreateFrame();
    frame->show();
    for (int page = 0; page < CMasterDlg::kPageCount; ++page) {
        QApplication::processEvents();
        const QString name = out.filePath(QStringLiteral("wizard_page%1.png").arg(page + 1));
        frame->grab().save(name);
        std::printf("%s\n", qPrintable(name));
        frame->GoNext();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    QDir().mkpath(out.path());
    RenderWizard(out);
    return 0;
}
