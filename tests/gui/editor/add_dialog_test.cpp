// The Add/Edit dialog as a person types into it: Parameters keeps exactly
// what was typed, captions fit, and the small dialogs have fixed frames.
#include <QAbstractItemView>
#include <QCompleter>
#include <QtTest>

#include "gui/editor/editor_windows.h"
#include "tests/gui/editor/editor_fixture.h"

using namespace vantrell;
using test::Editor;

namespace {

// Keys as the window system delivers them: to the window, which passes them
// to an open list of offers before the focused field.
void type(TfrmAdd& dialog, const QString& text) {
  // The dialog must be on screen already, as a widget has no window handle before its native
  // window exists. Characters outside Latin-1 would arrive as 0, so the text has to keep to that
  // range.
  for (QChar c : text) QTest::keyClick(dialog.windowHandle(), c.toLatin1());
}
void press(TfrmAdd& dialog, Qt::Key key) { QTest::keyClick(dialog.windowHandle(), key); }

}  // namespace

class AddDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void parametersAreStoredAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("stored");
    const QList<int> enter = {Qt::Key_Return};
    QTest::newRow("/S, an NSIS switch") << "/S" << enter << "/S";
    QTest::newRow("/s, a preset") << "/s" << enter << "/s";
    QTest::newRow("the start of a preset") << "/sil" << enter << "/sil";
    QTest::newRow("a preset in other case") << "/QN" << enter << "/QN";
    QTest::newRow("Tab instead of Enter") << "/S" << QList<int>{Qt::Key_Tab} << "/S";
    QTest::newRow("an offer picked") << "/verys" << QList<int>{Qt::Key_Down, Qt::Key_Return} << "/verysilent /sp-";
    QTest::newRow("offers left with Escape") << "/s" << QList<int>{Qt::Key_Down, Qt::Key_Escape} << "/s";
    QTest::newRow("offers moved through and left")
        << "/s" << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Escape} << "/s";
  }
  void parametersAreStoredAsTyped() {
    QFETCH(QString, typed);
    QFETCH(QList<int>, keys);
    QFETCH(QString, stored);
    const QList<int> enter = {Qt::Key_Return};
    Editor editor;
    QWidget* focusAfterKeys = nullptr;
    editor.whileDialogShows([&] {
      TfrmAdd& d = editor.add();
      QVERIFY(QTest::qWaitForWindowActive(&d));
      type(d, "Setup");
      press(d, Qt::Key_Return);
      type(d, "setup.exe");
      press(d, Qt::Key_Return);
      type(d, typed);
      for (int key : keys) press(d, Qt::Key(key));
      focusAfterKeys = QApplication::focusWidget();
      d.findChild<QPushButton*>("bttnAdd")->click();
    });
    editor.action("Normal2")->trigger();
    QCOMPARE(editor.rows(), 1);
    QCOMPARE(toQt(editor.row(0).parameters), stored);
    QCOMPARE(editor.row(0).programFile, std::string("setup.exe"));
    if (keys == enter) QCOMPARE(focusAfterKeys, editor.add().findChild<QWidget*>("bttnAdd"));
  }

  // A click elsewhere closes the offers as Escape does; a click on an offer picks it.
  void parametersAreStoredAsTypedWhenTheOffersAreClickedAway_data() {
    QTest::addColumn<bool>("onTheOffer");
    QTest::addColumn<QString>("stored");
    QTest::newRow("a click in Description") << false << "/s";
    QTest::newRow("a click on the offer") << true << "/silent";
  }
  void parametersAreStoredAsTypedWhenTheOffersAreClickedAway() {
    QFETCH(bool, onTheOffer);
    QFETCH(QString, stored);
    Editor editor;
    editor.whileDialogShows([&] {
      TfrmAdd& d = editor.add();
      QVERIFY(QTest::qWaitForWindowActive(&d));
      d.findChild<QComboBox*>("edParam")->setFocus();
      type(d, "/s");
      press(d, Qt::Key_Down);
      QAbstractItemView* offers = d.findChild<QComboBox*>("edParam")->completer()->popup();
      QVERIFY(offers->isVisible());
      if (onTheOffer)
        QTest::mouseClick(offers->viewport(), Qt::LeftButton, {}, offers->visualRect(offers->currentIndex()).center());
      else
        QTest::mouseClick(d.windowHandle(), Qt::LeftButton, {}, d.findChild<QLineEdit*>("edDesc")->geometry().center());
      QVERIFY(!offers->isVisible());
      d.findChild<QPushButton*>("bttnAdd")->click();
    });
    editor.action("Normal2")->trigger();
    QCOMPARE(editor.rows(), 1);
    QCOMPARE(toQt(editor.row(0).parameters), stored);
  }

  void theOffersAreThePresetsThatBeginWithTheText() {
    Editor editor;
    QStringList offered;
    editor.whileDialogShows([&] {
      TfrmAdd& d = editor.add();
      QVERIFY(QTest::qWaitForWindowActive(&d));
      d.findChild<QComboBox*>("edParam")->setFocus();
      type(d, "/s");
      QCompleter* completer = d.findChild<QComboBox*>("edParam")->completer();
      QVERIFY(completer->popup()->isVisible());
      // The completer gives the text of its current row only, so each match is made current in
      // turn.
      for (int i = 0; i < completer->completionCount(); ++i) {
        completer->setCurrentRow(i);
        offered << completer->currentCompletion();
      }
      press(d, Qt::Key_Escape);
    });
    editor.action("Normal2")->trigger();
    // A preset counts only if it begins with the text: /verysilent /sp- contains /s further on and
    // is not offered.
    QCOMPARE(offered, (QStringList{"/silent", "/s", "/silent /noreboot /NO_UI"}));
  }

  void theConfirmingButtonShowsItsWholeCaption() {
    Editor editor;
    editor.main().document().append({"a", "", ""});
    editor.select(0);
    QRect button;
    QRect cancel;
    int needed = 0;
    editor.whileDialogShows([&] {
      auto* b = editor.add().findChild<QPushButton*>("bttnAdd");
      button = b->geometry();
      // The caption's text with room for the button's frame on each side.
      needed = b->fontMetrics().horizontalAdvance("Save change") + 12;
      cancel = editor.add().findChild<QPushButton*>("Button1")->geometry();
      editor.add().reject();
    });
    editor.action("actEdit")->trigger();
    QVERIFY2(button.width() >= needed, qPrintable(QString("%1 < %2").arg(button.width()).arg(needed)));
    // The longer caption needs a wider button, which must neither run into its neighbour nor past
    // the dialog's left edge.
    QVERIFY(button.right() < cancel.left());
    QVERIFY(button.left() >= 0);
    QCOMPARE(button.top(), cancel.top());

    // The same dialog used for adding must go back to the short caption and a width of 75.
    editor.clickAdd({}, false);
    QCOMPARE(editor.seenButton, QString("&Add"));
    QCOMPARE(editor.add().findChild<QPushButton*>("bttnAdd")->width(), 75);
  }

  void smallDialogsHaveFixedFramesWithoutMinimiseOrMaximise_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Add/Edit") << "frmAdd";
    QTest::newRow("About") << "AboutBox";
  }
  void smallDialogsHaveFixedFramesWithoutMinimiseOrMaximise() {
    QFETCH(QString, name);
    Editor editor;
    // The dialogs are made once the main window has been shown.
    editor.main().show();
    // Runs the event loop until the dialog exists; a plain check right after show could come too
    // early.
    QTRY_VERIFY(editor.main().findChild<QDialog*>(name));
    auto* dialog = editor.main().findChild<QDialog*>(name);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const Qt::WindowFlags flags = dialog->windowFlags();
    // The window types share bits, so the masked value is compared whole; testing for Qt::Dialog
    // with a bitwise and would also accept a plain window.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    // With this hint Qt leaves out its default decorations, so the title and button hints checked
    // below decide what the frame has.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // A close button keeps the frame's decorations ours (see useFixedDialogFrame).
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    dialog->hide();
  }

  // No button is the dialog's default, drawn as one, at any step; Enter
  // presses the focused one.
  void noButtonIsTheDefaultAndEnterPressesTheFocusedOne_data() {
    QTest::addColumn<int>("tabsFromParameters");
    QTest::addColumn<int>("rowsAdded");
    QTest::newRow("Add") << 0 << 1;
    QTest::newRow("Cancel") << 1 << 0;
  }
  void noButtonIsTheDefaultAndEnterPressesTheFocusedOne() {
    QFETCH(int, tabsFromParameters);
    QFETCH(int, rowsAdded);
    Editor editor;
    QList<QPushButton*> defaults;
    editor.whileDialogShows([&] {
      TfrmAdd& d = editor.add();
      QVERIFY(QTest::qWaitForWindowActive(&d));
      const auto record = [&] {
        for (auto* b : d.findChildren<QPushButton*>())
          if (b->isDefault()) defaults << b;
      };
      record();
      type(d, "Setup");
      press(d, Qt::Key_Return);
      record();
      press(d, Qt::Key_Return);
      press(d, Qt::Key_Return);
      record();
      for (int i = 0; i < tabsFromParameters; ++i) press(d, Qt::Key_Tab);
      record();
      press(d, Qt::Key_Return);
    });
    editor.action("Normal2")->trigger();
    QCOMPARE(defaults, QList<QPushButton*>{});
    QCOMPARE(editor.rows(), rowsAdded);
  }

  // A row's text wider than its field in the Edit dialog shows its start.
  void aLongTextShowsItsStart_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("Program File") << "edProgFile";
    QTest::newRow("Parameters") << "edParam";
  }
  void aLongTextShowsItsStart() {
    QFETCH(QString, field);
    const std::string text = "start " + std::string(300, 'x') + " end";
    Editor editor;
    // The character at the field's left edge, once the field is drawn.
    const auto firstShown = [&field](TfrmAdd& dialog) {
      QWidget* widget = dialog.findChild<QWidget*>(field);
      auto* edit = qobject_cast<QLineEdit*>(widget);
      if (auto* combo = qobject_cast<QComboBox*>(widget)) edit = combo->lineEdit();
      if (!edit) qFatal("no field %s", qPrintable(field));
      edit->grab();
      return edit->cursorPositionAt(QPoint(edit->contentsRect().left() + 4, edit->height() / 2));
    };
    editor.main().document().append({"Setup", text, text});
    editor.select(0);
    int shown = -1;
    editor.whileDialogShows([&] {
      TfrmAdd& d = editor.add();
      QVERIFY(QTest::qWaitForWindowExposed(&d));
      shown = firstShown(d);
      d.reject();
    });
    editor.action("actEdit")->trigger();
    QCOMPARE(shown, 0);
  }

  void closingTheAddDialogCancelsIt() {
    Editor editor;
    editor.whileDialogShows([&editor] {
      editor.add().showFields({"typed", "", ""});
      // close returns false when the dialog refuses to close, so this also checks that text in the
      // fields does not hold it open.
      QVERIFY(editor.add().close());
    });
    editor.action("Normal2")->trigger();
    QCOMPARE(editor.rows(), 0);
    QVERIFY(!editor.main().unsavedChanges());
  }
};

QTEST_MAIN(AddDialogTest)
#include "add_dialog_test.moc"
