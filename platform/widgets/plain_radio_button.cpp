#include "platform/widgets/plain_radio_button.h"

#include <QAccessibleWidget>

namespace platform {
namespace {

// The toolkit tells assistive technology that a radio button outside an
// exclusive group is a check box. These buttons are radio buttons whose owner
// keeps the marks exclusive, so they say so, with their text as their name.
class PlainRadioButtonAccessible : public QAccessibleWidget {
public:
    explicit PlainRadioButtonAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::RadioButton) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return WithoutMnemonic(Button()->text());
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Button()->isChecked();
        return state;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == toggleAction() || action == pressAction())
            Button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }

    // "&&" stands for "&"; a single "&" marks the mnemonic and is not read.
    static QString WithoutMnemonic(QString text)
    {
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == QLatin1Char('&'))
                text.remove(i, 1);
        return text;
    }
};

QAccessibleInterface* AccessibleOf(const QString& className, QObject* object)
{
    if (className == QLatin1String(PlainRadioButton::staticMetaObject.className()) && object->isWidgetType())
        return new PlainRadioButtonAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

PlainRadioButton::PlainRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{
    setAutoExclusive(false);
    static const bool accessibleInstalled = (QAccessible::installFactory(&AccessibleOf), true);
    (void)accessibleInstalled;
}

}  // namespace platform
