#include <QApplication>
#include <clocale>
#include <cstdio>

#include "bench/app/bench_dlg.h"
#include "bench/app/bench_report.h"
#include "platform/widgets/translations.h"

using namespace project;

int main(int argc, char* argv[])
{
    const bench::CommandLine line = bench::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.mode == bench::CommandLine::Mode::Bad) {
        std::fprintf(stderr, "IgnitionBench: %s\n%s\n", line.message.c_str(), bench::kUsage);
        return 2;
    }
    if (line.mode == bench::CommandLine::Mode::Help) {
        std::printf("%s\n", bench::kUsage);
        return 0;
    }
    // The report draws its plot into a file and never shows a window.
    if (line.mode == bench::CommandLine::Mode::Report)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    platform::LoadToolkitTranslations();
    QApplication::setApplicationName(QStringLiteral("IgnitionBench"));
    // The toolkit takes the user's locale; numbers in files keep their point.
    std::setlocale(LC_NUMERIC, "C");
    if (line.mode == bench::CommandLine::Mode::Report)
        return bench::RunReport(line, stdout, stderr);
    CBenchDlg dialog(line);
    dialog.DoModal();
    return 0;
}
