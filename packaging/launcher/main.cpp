// Starts Flintara, or the bench named as its one argument, from the desktop's
// menu in the work folder (see work_folder.h), where the wizard's projects
// are. The programs and the stand-in are found from where this program's own
// file lies, as installed; only the programs listed here can be started, and
// neither the environment nor the work folder's content can change which
// programs run.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "packaging/launcher/work_folder.h"
#include "platform/widgets/message_box.h"

namespace {

// The programs that work in the work folder; the first one is the default.
const char* const kWorkFolderPrograms[] = {"Flintara", "IgnitionBench"};

bool IsWorkFolderProgram(const std::string& name)
{
    for (const char* program : kWorkFolderPrograms)
        if (name == program)
            return true;
    return false;
}

// The status the launcher ends with once its failure is reported.
int g_failureStatus = 1;

// A display named but without a server (or any toolkit that cannot start)
// makes Qt give up with a fatal message, which would abort; the failure is
// on stderr already, so the launcher ends with its own status instead.
void EndOnFatalMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg)
        std::_Exit(g_failureStatus);
}

// Started from the menu there is no terminal to read stderr in, so a failure
// is also shown in a message box whenever there is a desktop to show it on.
// Returns the status to end with.
int ReportFailure(int& argc, char** argv, const std::string& failure, int status)
{
    std::cerr << failure << '\n';
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 && *x11) || (wayland && *wayland)) {
        g_failureStatus = status;
        qInstallMessageHandler(EndOnFatalMessage);
        QApplication application(argc, argv);
        platform::MessageBox(nullptr, failure, "Ошибка", platform::kMbIconStop);
    }
    return status;
}

}  // namespace

int main(int argc, char* argv[])
{
    namespace fs = std::filesystem;
    const std::string program = argc > 1 ? argv[1] : kWorkFolderPrograms[0];
    if (argc > 2 || !IsWorkFolderProgram(program))
        return ReportFailure(argc, argv, "Программа " + program + " не запускается в рабочей папке.", 2);
    std::error_code error;
    const fs::path ownFolder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error || !ownFolder.is_absolute())
        return ReportFailure(argc, argv, "Не удалось определить, где установлена программа Flintara.", 1);
    // Found out before anything is made, so that a failed start leaves nothing.
    const fs::path target = ownFolder / program;
    if (const std::string failure = launcher::CheckStartable(target); !failure.empty())
        return ReportFailure(argc, argv, failure, 1);
    const fs::path home = launcher::HomeFolder();
    if (home.empty())
        return ReportFailure(argc, argv, "Не удалось определить домашнюю папку пользователя.", 1);
    const fs::path folder = launcher::ChooseWorkFolder(home, launcher::AskDocumentsFolder());
    const platform::Expected<launcher::WorkFolder> prepared =
        launcher::PrepareWorkFolder(folder, (ownFolder / IGN_STAND_IN_FROM_BIN).lexically_normal());
    if (!prepared)
        return ReportFailure(argc, argv, prepared.error(), 1);
    return ReportFailure(argc, argv, launcher::StartIn(*prepared, target), 1);
}
