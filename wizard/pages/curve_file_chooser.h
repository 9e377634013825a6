#pragma once
// How a curve page asks the user for the file that its two buttons save a
// curve into or load one from. The application answers with file dialogs, a
// test with a fake.
#include <optional>
#include <string>

class QWidget;

class CurveFileChooser {
public:
    // The file to write, or nothing when the user cancelled. owner is the
    // window the question belongs to.
    virtual std::optional<std::string> ChooseFileToSave(QWidget* owner) = 0;
    // The file to read, or nothing when the user cancelled.
    virtual std::optional<std::string> ChooseFileToLoad(QWidget* owner) = 0;

protected:
    ~CurveFileChooser() = default;
};
