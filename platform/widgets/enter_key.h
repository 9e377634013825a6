#pragma once
// Both programs give the Enter key a meaning of their own in their windows
// (nothing in the wizard, "calculate" in the calculator). Some windows keep
// the usual meaning: an open drop-down list or menu chooses its highlighted
// item, a message box presses its button, a file dialog opens what is typed
// or selected.
class QEvent;
class QObject;

namespace platform {

// Either Enter key going down, as a key press or as the shortcut check that
// comes before it.
bool IsEnterKey(const QEvent* event);

// Whether Enter aimed at target is the program's to handle: yes for a widget
// in one of its own windows; no in a window that keeps the usual meaning, and
// no for a target that is not a widget (a window hands its key events on to
// one of its widgets, where they are judged).
bool EnterIsTheProgramsOwn(const QObject* target);

}  // namespace platform
