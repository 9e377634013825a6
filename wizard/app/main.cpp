#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <filesystem>

#include "wizard/app/master_app.h"
#include "wizard/app/project_file_dialog.h"

// Flintara [project]: the wizard, with an earlier project's folder or source
// loaded when one is named.
int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // The file dialog is Qt's own; its texts come in Russian like the rest.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    ProjectFileDialog chooser;
    // The guard and the window are named after the executable, as started.
    CMasterApp app(std::filesystem::path(argc > 0 ? argv[0] : "Flintara").stem().string(), chooser);
    app.InitInstance(argc > 1 ? argv[1] : "");
    return 0;
}
