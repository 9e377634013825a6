#include "wizard/app/curve_file_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/widgets/save_target.h"

std::optional<std::string> CurveFileDialog::ChooseFileToSave(QWidget* owner)
{
    return Ask(owner, true);
}

std::optional<std::string> CurveFileDialog::ChooseFileToLoad(QWidget* owner)
{
    return Ask(owner, false);
}

std::optional<std::string> CurveFileDialog::Ask(QWidget* owner, bool save)
{
    QFileDialog dialog(owner, QString::fromUtf8(save ? "Сохранить кривую" : "Загрузить кривую"),
                       m_folder.isEmpty() ? QDir::currentPath() : m_folder,
                       QString::fromUtf8("Кривая CSV (*.csv);;Все файлы (*)"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) {
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().size() != 1)
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().front();
    m_folder = QFileInfo(chosen).absolutePath();
    const std::string path = QFile::encodeName(chosen).toStdString();
    return save ? platform::ConfirmedSaveTarget(owner, path, "Сохранить кривую") : path;
}
