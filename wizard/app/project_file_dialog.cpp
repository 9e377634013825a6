#include "wizard/app/project_file_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace {

// A file dialog for existing files that also takes a folder: the folder
// selected when the button is pressed is the answer, where the plain dialog
// would only open it.
class FolderOrFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && QFileInfo(chosen.front()).isDir())
            QDialog::accept();
        else
            QFileDialog::accept();
    }
};

}  // namespace

std::optional<std::string> ProjectFileDialog::ChooseProject(QWidget* owner)
{
    FolderOrFileDialog dialog(owner, QString::fromUtf8("Загрузить проект"), QDir::currentPath(),
                              QString::fromUtf8("Исходный текст (*.asm);;Все файлы (*)"));
    // The desktop's own dialog cannot take a folder in place of a file.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().size() != 1)
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}
