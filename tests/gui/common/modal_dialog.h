#pragma once
// Steps for a modal dialog that a command is about to show and wait in.

#include <QApplication>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace vantrell::test {

// Runs steps on the modal dialog once it is up; the editor makes its dialogs
// on first reach, so it may take a few turns of the event loop.
inline void whenModalDialogShows(std::function<void(QWidget*)> steps, int turnsLeft = 500) {
  QTimer::singleShot(10, [steps, turnsLeft] {
    if (QWidget* dialog = QApplication::activeModalWidget()) return steps(dialog);
    QVERIFY2(turnsLeft > 0, "no dialog showed");
    whenModalDialogShows(steps, turnsLeft - 1);
  });
}

}  // namespace vantrell::test
