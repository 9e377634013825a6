#pragma once
// Asks for a curve's file in file dialogs. The first opens in the current
// directory, each later one in the folder of the file chosen last; a name
// typed for saving without an extension gets .csv; a name that exists, or a
// link, is saved to only after the question of ConfirmedSaveTarget.
#include <QString>

#include "wizard/pages/curve_file_chooser.h"

class CurveFileDialog : public CurveFileChooser {
public:
    std::optional<std::string> ChooseFileToSave(QWidget* owner) override;
    std::optional<std::string> ChooseFileToLoad(QWidget* owner) override;

private:
    std::optional<std::string> Ask(QWidget* owner, bool save);

    QString m_folder;
};
