#pragma once
// Base of the programs' top-level dialogs: a window built from a dialog
// template, run modally until a handler ends it. Escape and the close box
// reach OnCancel, as they do in a Windows dialog.
#include <QDialog>

#include "platform/dialog_template.h"

namespace platform {

class CDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDialog(DialogTemplate dialog, QWidget* parent = nullptr);

    // Builds the controls and runs OnInitDialog; DoModal does it if not done yet.
    void Create();
    // Shows the dialog centred on the screen and runs it until EndDialog.
    int DoModal();
    void EndDialog(int result) { done(result); }

    QWidget* GetDlgItem(int id) const;
    template <class T>
    T* Item(int id) const
    {
        return qobject_cast<T*>(GetDlgItem(id));
    }

protected:
    virtual bool OnInitDialog() { return true; }
    // Escape, the close box and Close in the window menu end up here.
    virtual void OnCancel() { EndDialog(QDialog::Rejected); }
    void reject() override { OnCancel(); }

private:
    DialogTemplate m_template;
    bool m_created = false;
};

// Sets the text of a label, button or edit field, whatever kind it is.
void SetControlText(QWidget* control, const std::string& text);
// Reads it back as UTF-8.
std::string ControlText(const QWidget* control);

}  // namespace platform
