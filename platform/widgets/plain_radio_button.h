#pragma once
// A radio button that does not mark itself when clicked: it only reports the
// click, and its owner sets the check marks. It belongs to no exclusive group,
// yet assistive technology is told it is a radio button.
#include <QRadioButton>

namespace platform {

class PlainRadioButton : public QRadioButton {
    Q_OBJECT
public:
    PlainRadioButton(const QString& text, QWidget* parent);

protected:
    void nextCheckState() override {}
};

}  // namespace platform
