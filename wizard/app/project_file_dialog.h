#pragma once
// Asks for an earlier project in a file dialog that opens in the current
// directory. Either the project's folder or its IGNITION.ASM can be chosen: a
// folder chosen with the dialog's button is taken as it is, while a double
// click still opens it to look inside.
#include "wizard/pages/project_chooser.h"

class ProjectFileDialog : public ProjectChooser {
public:
    std::optional<std::string> ChooseProject(QWidget* owner) override;
};
