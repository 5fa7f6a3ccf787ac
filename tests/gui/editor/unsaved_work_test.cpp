// Work is never given up without the user's word: the save question can be
// dismissed, reordering and the increment count as changes, Save offers only
// the document's own file, and Update database closes only once the updater runs.
#include <QtTest>

#include "gui/common/spin_edit.h"
#include "tests/common/program_folder.h"
#include "tests/gui/editor/editor_fixture.h"

using namespace vantrell;
using test::copyPlugins;
using test::Editor;
using test::kSaveQuestion;

namespace {

using Command = std::function<void(Editor&)>;

// Adds one row through the Add dialog and confirms that it set the unsaved flag, which is what
// makes the later commands ask. A QVERIFY that fails here returns from this helper only: the
// failure is recorded, but the calling test runs on.
void withWork(Editor& editor) {
  editor.clickAdd({"keep me", "keep.exe", "/S"});
  QVERIFY(editor.main().unsavedChanges());
}

// A saved batch file with increment 5, title "Saved" and one row numbered 005, described as "A"
// and running a.exe with /s. Tests depend on two of these values: the 5 must show up in the
// increment field after Open, and "Saved" is searched for to prove that the file was not
// overwritten.
const char* kBatchFile =
    "SET INCREMENT=5\r\nREG ADD %KEY% /V TITLE /D \"Saved\" /f\r\nREG ADD %KEY%\\005 /VE /D \"A\" /f\r\n"
    "REG ADD %KEY%\\005 /V 1 /D \"a.exe /s\" /f\r\n";

}  // namespace

// Lets a std::function travel through addColumn and QFETCH. The macro specialises a Qt template,
// so it has to stand at global scope, outside the unnamed namespace, and before the first use of
// the type in a column.
Q_DECLARE_METATYPE(Command)

class UnsavedWorkTest : public QObject {
  Q_OBJECT

 private slots:
  void dismissingTheSaveQuestionKeepsEverything_data() {
    QTest::addColumn<Command>("command");
    // What the command does once answered No: close the window, or leave
    // this many rows after asking for this many files (all cancelled).
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("rowsLeft");
    QTest::addColumn<int>("filesAskedFor");
    QTest::newRow("File > Exit") << Command([](Editor& e) { e.action("Exit1")->trigger(); }) << true << 1 << 0;
    QTest::newRow("close box") << Command([](Editor& e) { e.main().close(); }) << true << 1 << 0;
    QTest::newRow("New > Vantrell.cmd") << Command([](Editor& e) { e.action("Vantrellcmd1")->trigger(); }) << false << 0
                                        << 0;
    QTest::newRow("New > XPLode") << Command([](Editor& e) { e.action("XPLode1")->trigger(); }) << false << 0 << 0;
    QTest::newRow("Open") << Command([](Editor& e) { e.action("Open1")->trigger(); }) << false << 1 << 1;
  }
  void dismissingTheSaveQuestionKeepsEverything() {
    QFETCH(Command, command);
    Editor editor;
    copyPlugins(editor.folder.path(), {"im_cmd.dll", "ex_cmd.dll"});
    editor.main().show();
    withWork(editor);
    editor.control<QLineEdit>("edTitle")->setFocus();
    QTest::keyClicks(editor.control<QLineEdit>("edTitle"), " typed");

    editor.desktop.answer({Answer::Cancel});
    command(editor);

    QCOMPARE(editor.desktop.questions, QStringList{kSaveQuestion});
    QVERIFY(editor.main().isVisible());
    QCOMPARE(editor.rows(), 1);
    QCOMPARE(editor.row(0), (CommandRow{"keep me", "keep.exe", "/S"}));
    QCOMPARE(editor.control<QLineEdit>("edTitle")->text(), QString("Installing Programs typed"));
    QVERIFY(editor.main().unsavedChanges());
    QVERIFY(editor.desktop.dialogs.empty());
    QVERIFY(editor.desktop.errors.isEmpty());
    QVERIFY(!std::filesystem::exists(editor.folder / "Vantrell.ini"));

    // The same command answered No still goes ahead: only the dismissal is new.
    QFETCH(bool, closes);
    QFETCH(int, rowsLeft);
    QFETCH(int, filesAskedFor);
    editor.desktop.answer({false});
    editor.desktop.chooseFiles({std::nullopt});
    command(editor);
    QCOMPARE(editor.main().isVisible(), !closes);
    QCOMPARE(editor.rows(), rowsLeft);
    QCOMPARE(static_cast<int>(editor.desktop.dialogs.size()), filesAskedFor);
  }

  void dismissingTheQuestionOfUpdateDatabaseKeepsTheEditorOpen() {
    Editor editor;
    editor.main().show();
    withWork(editor);
    editor.desktop.answer({Answer::Cancel});
    editor.action("Updatedatabase1")->trigger();
    // The updater is launched before the save question comes up, so one start is recorded even
    // though the question was dismissed. The dismissal only keeps the editor from closing.
    QCOMPARE(editor.desktop.started.size(), 1u);
    QVERIFY(editor.main().isVisible());
    QCOMPARE(editor.rows(), 1);
    QVERIFY(editor.main().unsavedChanges());
  }

  // With the rows "first" and "second", moving index 1 up and moving index 0 down give the same
  // result, so both cases expect "second first".
  void reorderingIsAChangeThatTheCloseAsksAbout_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("order");
    QTest::newRow("up") << "bttnUp" << 1 << "second first";
    QTest::newRow("down") << "SpeedButton1" << 0 << "second first";
  }
  void reorderingIsAChangeThatTheCloseAsksAbout() {
    QFETCH(QString, button);
    QFETCH(int, selected);
    QFETCH(QString, order);
    Editor editor;
    // Rows appended straight to the document do not set the unsaved flag, as the next test relies
    // on too. The flag checked below can therefore only come from the move.
    editor.main().document().append({"first", "", ""});
    editor.main().document().append({"second", "", ""});
    editor.select(selected);
    QTest::mouseClick(editor.control<QToolButton>(qPrintable(button)), Qt::LeftButton);
    QCOMPARE(toQt(editor.row(0).description) + " " + toQt(editor.row(1).description), order);
    QVERIFY(editor.main().unsavedChanges());
    editor.desktop.answer({Answer::Cancel});
    // QWidget::close() returns false when the window refuses to close, which is how the dismissal
    // shows here without the window ever being shown.
    QVERIFY(!editor.main().close());
    QCOMPARE(editor.desktop.questions, QStringList{kSaveQuestion});
  }

  // A single row is at both ends of the list, so neither button can move it. The flag must stay
  // clear and the close must pass without a question.
  void aMoveAtTheEndOfTheListIsNoChange() {
    Editor editor;
    editor.main().document().append({"only", "", ""});
    editor.select(0);
    QTest::mouseClick(editor.control<QToolButton>("bttnUp"), Qt::LeftButton);
    QTest::mouseClick(editor.control<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QVERIFY(!editor.main().unsavedChanges());
    QVERIFY(editor.main().close());
    QVERIFY(editor.desktop.questions.isEmpty());
  }

  void theUserChangingTheIncrementIsAChange_data() {
    QTest::addColumn<Command>("change");
    QTest::newRow("typed") << Command([](Editor& e) {
      // The \b is sent as Backspace ahead of the 4, so this case covers deleting as well as
      // inserting text. The other case changes the value without typing.
      auto* increment = e.control<SpinEdit>("spnIncrement");
      increment->setFocus();
      QTest::keyClicks(increment, "\b4");
    });
    QTest::newRow("arrow key") << Command([](Editor& e) {
      auto* increment = e.control<SpinEdit>("spnIncrement");
      increment->setFocus();
      QTest::keyClick(increment, Qt::Key_Up);
    });
  }
  void theUserChangingTheIncrementIsAChange() {
    QFETCH(Command, change);
    Editor editor;
    editor.main().show();
    change(editor);
    // Guards against an empty test: if the keys never reached the field, it would still show the
    // starting "1" and the flag check would prove nothing.
    QVERIFY(editor.control<SpinEdit>("spnIncrement")->text() != "1");
    QVERIFY(editor.main().unsavedChanges());
    editor.desktop.answer({false});
    QVERIFY(editor.main().close());
    QCOMPARE(editor.desktop.questions, QStringList{kSaveQuestion});
  }

  void incrementsThatTheProgramPutsInAreNoChange_data() {
    QTest::addColumn<Command>("fill");
    QTest::addColumn<QString>("increment");
    // The command does nothing, since building the editor has already read the settings. The
    // expected "07" is compared as text, so a conversion to a number, which would show 7, fails
    // the test.
    QTest::newRow("settings at start-up") << Command([](Editor&) {}) << "07";
    QTest::newRow("New keeps it") << Command([](Editor& e) { e.action("Vantrellcmd1")->trigger(); }) << "07";
    // Open has to replace the 07 from the settings with the 5 of the file's SET INCREMENT line,
    // again without marking the document as changed.
    QTest::newRow("Open") << Command([](Editor& e) {
      copyPlugins(e.folder.path(), {"im_cmd.dll"});
      test::writeFile(e.folder / "saved.cmd", kBatchFile);
      e.desktop.chooseFiles({FileChoice{e.folder / "saved.cmd", 1}});
      e.action("Open1")->trigger();
    }) << "5";
  }
  void incrementsThatTheProgramPutsInAreNoChange() {
    QFETCH(Command, fill);
    QFETCH(QString, increment);
    Editor editor("[FormMain]\r\nIncrement=07\r\n");
    fill(editor);
    // Checked before the increment, so that an Open that failed reports its own message rather
    // than a puzzling mismatch of 07 and 5.
    QVERIFY2(editor.desktop.errors.isEmpty(), qPrintable(editor.desktop.errors.join('\n')));
    QCOMPARE(editor.control<SpinEdit>("spnIncrement")->text(), increment);
    QVERIFY(!editor.main().unsavedChanges());
    QVERIFY(editor.main().close());
    QVERIFY(editor.desktop.questions.isEmpty());
  }

  void saveOffersOnlyTheDocumentsOwnFile() {
    Editor editor;
    copyPlugins(editor.folder.path(), {"im_cmd.dll", "ex_cmd.dll"});
    const auto opened = editor.folder / "opened.cmd";
    const auto other = editor.folder / "other.cmd";
    test::writeFile(opened, kBatchFile);

    // The choices are used up in order: the first serves Open, the empty one cancels the Save that
    // follows. The Save dialog is still recorded with its suggested name, but nothing is written.
    editor.desktop.chooseFiles({FileChoice{opened, 1}, std::nullopt});
    editor.action("Open1")->trigger();
    editor.action("Save1")->trigger();
    QCOMPARE(editor.desktop.dialogs.back().fileName, QString::fromStdString(opened.string()));

    // A new document has no file yet: nothing is offered that one Enter
    // would replace.
    editor.action("XPLode1")->trigger();
    editor.clickAdd({"new", "", ""});
    editor.desktop.chooseFiles({std::nullopt});
    editor.action("Save1")->trigger();
    QCOMPARE(editor.desktop.dialogs.back().fileName, QString());

    // The first Save stores the document as other.cmd and the second is cancelled. The second
    // dialog must suggest other.cmd, which shows that a completed Save changes the document's own
    // file.
    editor.desktop.chooseFiles({FileChoice{other, 1}, std::nullopt});
    editor.action("Save1")->trigger();
    QVERIFY2(editor.desktop.errors.isEmpty(), qPrintable(editor.desktop.errors.join('\n')));
    editor.action("Save1")->trigger();
    QCOMPARE(editor.desktop.dialogs.back().fileName, QString::fromStdString(other.string()));
    // The opened file still holds its title, so neither the new document nor the cancelled Save
    // was written over it.
    QVERIFY(test::readFile(opened).find("Saved") != std::string::npos);
  }

  void updateDatabaseClosesOnlyWhenTheUpdaterStarted() {
    Editor editor;
    editor.main().show();
    withWork(editor);
    editor.desktop.startFailure = "the file does not exist";
    editor.action("Updatedatabase1")->trigger();
    // A start that fails is recorded as well, which is why the later successful attempt brings the
    // count to 2.
    QCOMPARE(editor.desktop.started, std::vector<std::filesystem::path>{editor.folder / "Update"});
    QCOMPARE(editor.desktop.errors,
             QStringList{"Could not start " + QString::fromStdString((editor.folder / "Update").string()) +
                         ": the file does not exist"});
    QVERIFY(editor.main().isVisible());
    // A failed start must end before the save question and before the settings are written;
    // otherwise the user would be asked about a close that does not happen.
    QVERIFY(editor.desktop.questions.isEmpty());
    QCOMPARE(editor.rows(), 1);
    QVERIFY(!std::filesystem::exists(editor.folder / "Vantrell.ini"));

    // The same editor tries again with its row still unsaved, so the question now comes up, and
    // the answer No lets the window close.
    editor.desktop.startFailure.reset();
    editor.desktop.answer({false});
    editor.action("Updatedatabase1")->trigger();
    QCOMPARE(editor.desktop.started.size(), 2u);
    QVERIFY(!editor.main().isVisible());
  }
};

QTEST_MAIN(UnsavedWorkTest)
#include "unsaved_work_test.moc"
