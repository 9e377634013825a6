#include <QApplication>
#include <filesystem>

#include "platform/widgets/translations.h"
#include "wizard/app/master_app.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    platform::LoadToolkitTranslations();
    // The guard and the window are named after the executable, as started.
    CMasterApp app(std::filesystem::path(argc > 0 ? argv[0] : "Flintara").stem().string());
    app.InitInstance();
    return 0;
}
