#pragma once
// Builds the controls of a dialog template into a widget. Every control with
// an id keeps it: as the object name "id<number>" and the property "controlId",
// so that code and tests find controls the way the templates name them; the
// host keeps its template's id as the property "templateId". A control's tip
// becomes its tooltip.
#include "platform/dialog_template.h"

#include <QFont>
#include <QPixmap>
#include <QString>

class QWidget;

namespace platform {

// The font every dialog uses, and the dialog units it gives.
QFont DialogFont();
DialogUnits DialogUnitsOf(const QFont& font);

// Creates the template's controls as children of host and sizes host to the
// template. Controls are created in template order, which is the tab order.
void BuildControls(QWidget* host, const DialogTemplate& dialog);

// The child control with that id, or null.
QWidget* ControlById(const QWidget* host, int id);

// A built-in picture by number, at its own size.
QPixmap BitmapResource(int number);

// UTF-8 to the toolkit's string type.
inline QString Qs(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace platform
