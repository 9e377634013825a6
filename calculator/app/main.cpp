#include <QApplication>

#include "calculator/app/calc_app.h"
#include "platform/widgets/translations.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    platform::LoadToolkitTranslations();
    QApplication::setApplicationName(QStringLiteral("Quorrel"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.0.0"));
    CCalcApp app;
    app.InitInstance();
    return 0;
}
