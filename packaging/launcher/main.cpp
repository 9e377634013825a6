// Starts Flintara, or the bench named as its one argument, from the desktop's
// menu in the work folder (see work_folder.h), where the wizard's projects
// are. The programs and the stand-in are found from where this program's own
// file lies, as installed; only the programs listed here can be started, and
// neither the environment nor the work folder's content can change which
// programs run.
#include <QApplication>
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

// Started from the menu there is no terminal to read stderr in, so a failure
// is also shown in a message box whenever there is a desktop to show it on.
void ReportFailure(int& argc, char** argv, const std::string& failure)
{
    std::cerr << failure << '\n';
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 && *x11) || (wayland && *wayland)) {
        QApplication application(argc, argv);
        platform::MessageBox(nullptr, failure, "Ошибка", platform::kMbIconStop);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    namespace fs = std::filesystem;
    const std::string program = argc > 1 ? argv[1] : kWorkFolderPrograms[0];
    if (argc > 2 || !IsWorkFolderProgram(program)) {
        ReportFailure(argc, argv, "Программа " + program + " не запускается в рабочей папке.");
        return 2;
    }
    std::error_code error;
    const fs::path ownFolder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error || !ownFolder.is_absolute()) {
        ReportFailure(argc, argv, "Не удалось определить, где установлена программа Flintara.");
        return 1;
    }
    const fs::path home = launcher::HomeFolder();
    if (home.empty()) {
        ReportFailure(argc, argv, "Не удалось определить домашнюю папку пользователя.");
        return 1;
    }
    const fs::path folder = launcher::ChooseWorkFolder(home, launcher::AskDocumentsFolder());
    const platform::Expected<void> prepared =
        launcher::PrepareWorkFolder(folder, (ownFolder / IGN_STAND_IN_FROM_BIN).lexically_normal());
    ReportFailure(argc, argv, prepared ? launcher::StartIn(folder, ownFolder / program) : prepared.error());
    return 1;
}
