#pragma once
// How the welcome page asks the user for an earlier project: its IGN_nnnn
// folder or the IGNITION.ASM in it. The application answers with a file
// dialog, a test with a fake.
#include <optional>
#include <string>

class QWidget;

class ProjectChooser {
public:
    // The folder or file chosen, or nothing when the user cancelled. owner is
    // the window the question belongs to.
    virtual std::optional<std::string> ChooseProject(QWidget* owner) = 0;

protected:
    ~ProjectChooser() = default;
};
