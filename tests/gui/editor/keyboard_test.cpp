// The editor driven by keys alone, as by someone who never touches the mouse.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "tests/gui/editor/editor_fixture.h"

using namespace vantrell;
using test::Editor;

namespace {

const QString kDeleteQuestion = "Are you sure that you want to delete this command?";

// Rows are named from 1 but indexed from 0, so index 3 holds "d4". They go straight into the
// document, past the Add dialog.
void fill(Editor& editor, int count) {
  for (int i = 1; i <= count; ++i) editor.main().document().append({"d" + std::to_string(i), "p", ""});
}

void showActive(Editor& editor) {
  editor.main().show();
  editor.main().activateWindow();
  // Key presses reach the focused widget only in an active window. A failure here leaves this
  // helper alone; the calling test runs on, already marked as failed.
  QVERIFY(QTest::qWaitForWindowActive(&editor.main()));
}

// The caption of the Add/Edit dialog if the keys show it (the dialog is then
// cancelled), else nothing.
QString dialogShownBy(Editor& editor, const std::function<void()>& keys) {
  QString shown;
  // A repeating timer rather than one prepared step: it looks again on each pass of the event
  // loop, so keys that open no dialog are a valid outcome and simply leave the result empty.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &editor.add(), [&] {
    if (!editor.add().isVisible()) return;
    shown = editor.add().windowTitle();
    // Ends the modal loop; without it keys() would never return.
    editor.add().reject();
  });
  watch.start(0);
  keys();
  // Gives a dialog whose opening was only queued by the keys its chance to appear before the
  // result is taken.
  QCoreApplication::processEvents();
  return shown;
}

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  // A "selected" of -1 stands for no selected row. Delete expects no dialog caption because its
  // question goes to the scripted desktop, not to the Add/Edit dialog.
  void listKeysReachTheRowCommands_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("questions");
    QTest::newRow("Enter edits the row") << int(Qt::Key_Return) << 0 << 1 << "Edit Command" << QStringList();
    QTest::newRow("keypad Enter edits the row")
        << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1 << "Edit Command" << QStringList();
    QTest::newRow("Delete asks to delete the row")
        << int(Qt::Key_Delete) << 0 << 1 << "" << QStringList{kDeleteQuestion};
    QTest::newRow("Enter without a selected row") << int(Qt::Key_Return) << 0 << -1 << "" << QStringList();
    QTest::newRow("Delete without a selected row") << int(Qt::Key_Delete) << 0 << -1 << "" << QStringList();
  }
  void listKeysReachTheRowCommands() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, selected);
    QFETCH(QString, dialog);
    QFETCH(QStringList, questions);
    Editor editor;
    fill(editor, 3);
    showActive(editor);
    editor.select(selected);
    editor.list()->setFocus();
    // The yes is there for every row, needed or not; a question asked where none belongs shows up
    // in the comparison of questions below.
    editor.desktop.answer({true});
    const QString shown =
        dialogShownBy(editor, [&] { QTest::keyClick(editor.list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers)); });
    QCOMPARE(shown, dialog);
    QCOMPARE(editor.desktop.questions, questions);
    // A question answered yes costs one of the three rows.
    QCOMPARE(editor.rows(), questions.isEmpty() ? 3 : 2);
  }

  // After Delete no row is selected, yet the list keeps its place: the next
  // key goes on from where the deleted row stood, not from the first row.
  void keysGoOnFromADeletedRowsPlace_data() {
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("reached");
    // Of d1 to d6, deleting index 3 removes d4 and moves d5 to index 3. Down must land on d5, not
    // skip to d6, and Up on d3.
    QTest::newRow("Down reaches the row that took its place") << 3 << int(Qt::Key_Down) << "d5";
    QTest::newRow("Up reaches the row above") << 3 << int(Qt::Key_Up) << "d3";
    QTest::newRow("Space selects nothing yet") << 3 << int(Qt::Key_Space) << "";
    QTest::newRow("Home still reaches the first row") << 3 << int(Qt::Key_Home) << "d1";
    // Deleting index 5 removes d6, the last row, so Down has nothing below and settles on d5.
    // Likewise Up after deleting d1 settles on d2, the new first row.
    QTest::newRow("Down after the last row reaches the new last") << 5 << int(Qt::Key_Down) << "d5";
    QTest::newRow("Up after the first row reaches the new first") << 0 << int(Qt::Key_Up) << "d2";
  }
  void keysGoOnFromADeletedRowsPlace() {
    QFETCH(int, deleted);
    QFETCH(int, key);
    QFETCH(QString, reached);
    Editor editor;
    fill(editor, 6);
    showActive(editor);
    editor.select(deleted);
    editor.list()->setFocus();
    editor.desktop.answer({true});
    QTest::keyClick(editor.list(), Qt::Key_Delete);
    QCOMPARE(editor.rows(), 5);
    QCOMPARE(editor.selected(), -1);
    // With no current cell either, the list has to remember the deleted row's place apart from
    // Qt's own current index.
    QVERIFY(!editor.list()->currentIndex().isValid());
    QTest::keyClick(editor.list(), Qt::Key(key));
    const int selected = editor.selected();
    QCOMPARE(selected < 0 ? QString() : toQt(editor.row(selected).description), reached);
  }

  // The Add button's drop-down menu, otherwise reached by its arrow only.
  void theAddButtonsMenuOpensByKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    QTest::newRow("F4") << int(Qt::Key_F4) << 0;
  }
  void theAddButtonsMenuOpensByKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Editor editor;
    showActive(editor);
    auto* button = editor.control<QToolButton>("bttnAdd");
    button->setFocus();
    auto* menu = editor.main().findChild<QMenu*>("PopupMenu1");
    const QString shown = dialogShownBy(editor, [&] {
      // Queued before the key press because an open menu may hold up keyClick. If the menu stays
      // shut no N is sent, no dialog appears and the caption comparison fails.
      QTimer::singleShot(0, menu, [menu] {
        if (menu->isVisible()) QTest::keyClick(menu, Qt::Key_N);  // "&Normal"
      });
      QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    });
    QCOMPARE(shown, QString("Add Command"));
  }

  // The row buttons go disabled with the selection. One that had the focus,
  // the Delete button pressed by Space or another when the Edit menu
  // deletes, leaves it to the list at the deleted row's place; the focus
  // anywhere else stays there.
  void deleteLeavesTheFocusOfADisabledButtonToTheList_data() {
    // "byMenu" chooses the way to delete: the Edit menu's action, or Space on the focused widget
    // itself. "toList" tells whether the focus should end up in the list.
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<bool>("toList");
    QTest::newRow("Space on the Delete button") << "bttnDelete" << false << true;
    QTest::newRow("the menu, from the Edit button") << "bttnEdit" << true << true;
    QTest::newRow("the menu, from the Duplicate button") << "bttnDuplicate" << true << true;
    QTest::newRow("the menu, from the up arrow") << "bttnUp" << true << true;
    QTest::newRow("the menu, from the Title field") << "edTitle" << true << false;
  }
  void deleteLeavesTheFocusOfADisabledButtonToTheList() {
    QFETCH(QString, focused);
    QFETCH(bool, byMenu);
    QFETCH(bool, toList);
    Editor editor;
    fill(editor, 4);
    showActive(editor);
    // Needed before setFocus(): without a selected row the row buttons are disabled, and a
    // disabled widget takes no focus.
    editor.select(1);
    auto* start = editor.main().findChild<QWidget*>(focused);
    start->setFocus();
    editor.desktop.answer({true});
    if (byMenu)
      editor.action("Delete1")->trigger();
    else
      QTest::keyClick(start, Qt::Key_Space);
    QCOMPARE(editor.rows(), 3);
    QCOMPARE(QApplication::focusWidget(), toList ? static_cast<QWidget*>(editor.list()) : start);
    if (!toList) return;
    // Having the focus is not enough, the place must be right too. Deleting index 1 from d1 to d4
    // leaves d1 d3 d4, so Down has to reach d3.
    QTest::keyClick(editor.list(), Qt::Key_Down);
    QCOMPARE(editor.row(editor.selected()).description, std::string("d3"));
  }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
