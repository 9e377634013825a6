#pragma once
// Base of the wizard's pages: a child window built from a dialog template,
// with the four hooks the wizard frame forwards its buttons to and a
// notification on every show and every hide.
#include <QWidget>

#include "platform/dialog_template.h"

namespace platform {

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyPage(DialogTemplate dialog) : m_template(std::move(dialog)) {}

    // Builds the page's controls as a child of parent, hidden, then runs the
    // page's initialisation once.
    void Create(QWidget* parent);

    // Shows or hides the page, then tells the page so. Every call notifies,
    // in call order, also when the visibility does not change.
    void ShowWindow(bool show);

    virtual void OnCancel() = 0;
    virtual int OnWizardBack() = 0;
    virtual int OnWizardNext() = 0;
    virtual int OnWizardFinish() = 0;

    QWidget* GetDlgItem(int id) const;
    template <class T>
    T* Item(int id) const
    {
        return qobject_cast<T*>(GetDlgItem(id));
    }

protected:
    virtual bool OnInitDialog() { return true; }
    virtual void OnShowWindow(bool show) { (void)show; }
    void SetDlgItemText(int id, const std::string& text);

private:
    DialogTemplate m_template;
};

}  // namespace platform
