#include <QApplication>
#include <filesystem>

#include "platform/widgets/translations.h"
#include "wizard/app/curve_file_dialog.h"
#include "wizard/app/master_app.h"
#include "wizard/app/project_file_dialog.h"

using namespace project;

// Flintara [project]: the wizard, with an earlier project's folder or source
// loaded when one is named.
int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    platform::LoadToolkitTranslations();

    ProjectFileDialog chooser;
    CurveFileDialog curveFiles;
    // The guard and the window are named after the executable, as started.
    CMasterApp app(std::filesystem::path(argc > 0 ? argv[0] : "Flintara").stem().string(), chooser, curveFiles);
    app.InitInstance(argc > 1 ? argv[1] : "");
    return 0;
}
