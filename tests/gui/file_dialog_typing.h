#pragma once
// Typing a file name into the program's own (non-native) file dialog as a user does, key
// by key, so that the dialog's completion list pops up; then Return to confirm. Used by
// the tests of the open dialog and of the save dialog.
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QWidget>

#include <functional>

namespace dialog_typing {

// Runs the event loop until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs the event loop for a while, so that late reports (the file system model's) arrive.
inline void Settle(int ms = 500) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

inline QList<QWidget*> VisiblePopups() {
    QList<QWidget*> popups;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Popup) popups << w;
    return popups;
}

// A key as the keyboard delivers it: to the open popup (the completion list) if there is
// one, else to the widget with the focus.
inline void Key(QWidget* focus, int key, const QString& text = QString()) {
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = focus;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Waits for the modal file dialog, types the path over the name shown in it, waits for
// the completion list that proposes the name, and confirms with Return. Returns whether
// the list was seen. Whatever happens, no dialog is left waiting for an answer.
inline bool TypeNameAndConfirm(const QString& path) {
    QFileDialog* dialog = nullptr;
    if (!WaitFor([&] {
            dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return dialog && dialog->isVisible();
        })) {
        if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
        return false;
    }
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!edit) {
        dialog->reject();
        return false;
    }
    QApplication::setActiveWindow(dialog);
    edit->setFocus();
    edit->selectAll();
    for (const QChar ch : path) {
        Key(edit, ch.toUpper().unicode(), QString(ch));
        Settle(5);
    }
    const bool listSeen = WaitFor([] { return !VisiblePopups().isEmpty(); });
    Key(edit, Qt::Key_Return);
    WaitFor([&] { return !dialog->isVisible(); });
    if (dialog->isVisible()) dialog->reject();
    return listSeen;
}

}  // namespace dialog_typing
