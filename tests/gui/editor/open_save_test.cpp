// File › Open and File › Save through real plug-ins, and the recent-files list.
#include <QMenu>
#include <QtTest>

#include <QCheckBox>

#include "core/plugins/plugin_host.h"
#include "gui/common/spin_edit.h"
#include "tests/common/program_folder.h"
#include "tests/gui/editor/editor_fixture.h"

using namespace vantrell;
using test::copyPlugins;
using test::Editor;

namespace {

// Gives the 1-based position of a plug-in in the search result, the numbering that filterIndex
// uses in these tests. With files {a, b}, b gives 2. A name that was not found gives 0 and not an
// error, so a missing plug-in shows up later as a wrong filter choice.
int indexOf(const PluginSearch& search, const char* file) {
  const auto at = std::find(search.files.begin(), search.files.end(), file);
  return at == search.files.end() ? 0 : static_cast<int>(at - search.files.begin()) + 1;
}

// Runs the search afresh on the editor's folder, so call it only after the plug-ins have been
// copied there.
PluginSearch importsOf(Editor& editor) { return searchPlugins(editor.folder.path(), PluginKind::Import); }

// Collects the captions that stand between the actions MRUItems1 and N4 in the File menu, leaving
// both markers out. The result depends on menu order: without MRUItems1 it is empty, and without
// N4 it runs on to the end of the menu. Visibility is not checked.
QStringList recentCaptions(Editor& editor) {
  QStringList captions;
  bool after = false;
  for (QAction* a : editor.control<QMenu>("File1")->actions()) {
    if (a->objectName() == "MRUItems1")
      after = true;
    else if (a->objectName() == "N4")
      break;
    else if (after)
      captions << a->text();
  }
  return captions;
}

// Leaves one row that no plug-in in these tests delivers, so a later row count or description
// tells whether the list was kept or replaced. The flag is set explicitly because the tests rely
// on it to bring up the save question.
void fillList(Editor& editor) {
  editor.main().document().append({"Mine", "mine.exe", ""});
  editor.main().document().setUnsavedChanges(true);
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for its namesake. Every test builds its own Editor, so plug-ins, queued answers and recorded
// errors do not carry over. Answers and file choices must be queued before the action is
// triggered.
class OpenSaveTest : public QObject {
  Q_OBJECT

 private slots:
  void saveHandsTheDocumentToTheChosenPlugin() {
    Editor editor;
    copyPlugins(editor.folder.path(), {"ex_record.dll"});
    // The increment "abc" is not a number on purpose: the saved file below must hold increment=1
    // in its place.
    editor.main().document().setHeader({"Title", "%cdrom%\\", "abc", true});
    fillList(editor);
    editor.main().document().append({"*", "reg.exe", ""});
    const auto out = editor.folder / "saved.txt";
    // Two choices are queued because Save is triggered twice, and each run opens its own dialog.
    editor.desktop.chooseFiles({FileChoice{out, 1}, FileChoice{out, 1}});
    editor.action("Save1")->trigger();
    QVERIFY2(editor.desktop.errors.isEmpty(), qPrintable(editor.desktop.errors.join('\n')));
    // The record holds the header values, the row count and then one line per row with its fields
    // split by bars. Both rows have an empty third field, hence the bar at the line end.
    QCOMPARE(QString::fromStdString(test::readFile(out)),
             QString("title=Title\npath=%cdrom%\\\ncmdow=1\nincrement=1\nrows=2\nMine|mine.exe|\n*|reg.exe|\n"));
    QVERIFY(!editor.main().unsavedChanges());
    const FileDialogRequest& first = editor.desktop.dialogs[0];
    QCOMPARE(first.title, QString("Save file"));
    QCOMPARE(first.filter, QString("Windows Command (*.cmd)|*.cmd"));
    QCOMPARE(first.filterIndex, 1);
    QCOMPARE(first.fileName, QString());

    // A numeric increment must pass through unchanged, so the same plug-in now has to write 20 and
    // not 1.
    editor.main().document().setHeader({"Title", "%cdrom%\\", "20", true});
    editor.action("Save1")->trigger();
    // The first dialog proposed no name; the second must propose the path that was just saved.
    QCOMPARE(editor.desktop.dialogs[1].fileName, QString::fromStdString(out.string()));
    QVERIFY(test::readFile(out).find("increment=20\n") != std::string::npos);
  }

  // Checks that the flag is cleared only by a save that succeeds. Otherwise the user could close
  // the editor after a failed save without being asked.
  void failedSaveKeepsTheChangesFlag() {
    Editor editor;
    copyPlugins(editor.folder.path(), {"ex_throws.dll"});
    fillList(editor);
    editor.desktop.chooseFiles({FileChoice{editor.folder / "x", 1}});
    editor.action("Save1")->trigger();
    QCOMPARE(editor.desktop.errors.size(), 1);
    QVERIFY2(editor.desktop.errors[0].contains("disk on fire"), qPrintable(editor.desktop.errors[0]));
    QVERIFY(editor.main().unsavedChanges());
  }

  void openUsesThePluginOfTheChosenFilter() {
    Editor editor;
    copyPlugins(editor.folder.path(), {"im_alpha.dll", "im_default.dll"});
    const PluginSearch search = importsOf(editor);
    const auto file = editor.folder / "picked.cmd";
    // The index is looked up rather than written as a number, so the test does not depend on the
    // order in which the search lists the two plug-ins.
    editor.desktop.chooseFiles({FileChoice{file, indexOf(search, "im_alpha.dll")}});
    editor.action("Open1")->trigger();
    QVERIFY2(editor.desktop.errors.isEmpty(), qPrintable(editor.desktop.errors.join('\n')));
    const FileDialogRequest& request = editor.desktop.dialogs[0];
    QCOMPARE(request.title, QString("Load Vantrell.cmd"));
    QCOMPARE(request.fileName, QString("Vantrell.cmd"));
    QCOMPARE(request.filter, toQt(search.filter));
    // The dialog starts on im_default.dll even though the user then picks the other filter, so the
    // proposed and the chosen index are checked apart.
    QCOMPARE(request.filterIndex, indexOf(search, "im_default.dll"));
    // The title carries both the plug-in's own word and the path, which proves which plug-in ran
    // and which file name it was handed.
    QCOMPARE(editor.control<QLineEdit>("edTitle")->text(), "Alpha " + QString::fromStdString(file.string()));
    QCOMPARE(editor.rows(), 1);
    QCOMPARE(editor.row(0), (CommandRow{"Alpha", "alpha.exe", "/a"}));
  }

  void openAppliesTheResultsInOrder_data() {
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("cmdow");
    QTest::addColumn<QString>("increment");
    QTest::addColumn<int>("rows");
    QTest::newRow("full answer") << "im_default.dll"
                                 << "%cdrom%\\Apps\\"
                                 << "From FILE" << true << "5" << 2;
    // Empty answers do not all act alike: the program path from the settings stays, while the
    // title is emptied, cmdow goes off and the list ends with no rows.
    QTest::newRow("empty answers") << "im_empty.dll"
                                   << "kept\\"
                                   << "" << false << "1" << 0;
    QTest::newRow("increment 20 stays") << "im_twenty.dll"
                                        << "kept\\"
                                        << "Twenty" << false << "20" << 1;
  }
  void openAppliesTheResultsInOrder() {
    QFETCH(QString, plugin);
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(bool, cmdow);
    QFETCH(QString, increment);
    QFETCH(int, rows);
    Editor editor("[FormMain]\r\nProgPath=kept\\\r\nCMDOW=1\r\n");
    copyPlugins(editor.folder.path(), {plugin.toUtf8().constData()});
    fillList(editor);
    // Clears the flag that fillList set, so that Open goes straight to the file dialog and no
    // answer has to be queued.
    editor.main().document().setUnsavedChanges(false);
    // An "&" in the name is shown as itself in the recent-files menu.
    const auto file = editor.folder / "doc & more.cmd";
    editor.desktop.chooseFiles({FileChoice{file, 1}});
    editor.action("Open1")->trigger();
    QVERIFY2(editor.desktop.errors.isEmpty(), qPrintable(editor.desktop.errors.join('\n')));
    QCOMPARE(editor.control<QComboBox>("edProgPath")->currentText(), path);
    // FILE in the data row stands for the full path, which is known only once the editor's
    // temporary folder exists.
    QCOMPARE(editor.control<QLineEdit>("edTitle")->text(),
             QString(title).replace("FILE", QString::fromStdString(file.string())));
    QCOMPARE(editor.control<QCheckBox>("CheckBox1")->isChecked(), cmdow);
    QCOMPARE(editor.control<SpinEdit>("spnIncrement")->text(), increment);
    // The counts 2, 0 and 1 leave no room for the row from fillList: opening replaces the list and
    // does not add to it.
    QCOMPARE(editor.rows(), rows);
    QVERIFY(!editor.main().unsavedChanges());
    // Only the path has its "&" doubled; the single one in front of the 1 is added afterwards and
    // marks the shortcut key.
    QCOMPARE(recentCaptions(editor), QStringList{"&1 " + QString::fromStdString(file.string()).replace("&", "&&")});
  }

  // Two ways to fail: an error raised while loading, and a plug-in that lacks the Load function
  // altogether.
  void failedOpenKeepsTheDocument_data() {
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("error");
    QTest::newRow("Load fails") << "im_throws.dll"
                                << "cannot read";
    QTest::newRow("no Load export") << "im_noload.dll"
                                    << "has no export \"Load\"";
  }
  void failedOpenKeepsTheDocument() {
    QFETCH(QString, plugin);
    QFETCH(QString, error);
    Editor editor;
    copyPlugins(editor.folder.path(), {plugin.toUtf8().constData()});
    fillList(editor);
    // Declines the save question, which the unsaved row brings up, so that the open goes on to the
    // dialog and reaches the plug-in.
    editor.desktop.answer({false});
    editor.desktop.chooseFiles({FileChoice{editor.folder / "doc.cmd", 1}});
    editor.action("Open1")->trigger();
    QCOMPARE(editor.desktop.errors.size(), 1);
    QVERIFY2(editor.desktop.errors[0].contains(error), qPrintable(editor.desktop.errors[0]));
    QCOMPARE(editor.rows(), 1);
    // fillList does not touch the title, so this is the one the editor started with; a
    // half-applied load would show here.
    QCOMPARE(editor.control<QLineEdit>("edTitle")->text(), QString("Installing Programs"));
    QVERIFY(editor.main().unsavedChanges());
    QVERIFY(recentCaptions(editor).isEmpty());
  }

  void badPluginsAreLeftOutOnceAndTheOthersStillOpenAndSave() {
    Editor editor;
    copyPlugins(editor.folder.path(),
                {"im_alpha.dll", "im_default.dll", "im_twopairs.dll", "im_noexports.dll", "ex_record.dll"});
    test::writeFile(editor.folder / "im_bad.dll", "this is a text file");
    test::writeFile(editor.folder / "ex_bad.dll", "this is a text file");
    const PluginSearch search = importsOf(editor);
    // im_alpha.dll is on offer too, so the index must come from the same search that builds the
    // dialog's filter.
    editor.desktop.chooseFiles({FileChoice{editor.folder / "doc.cmd", indexOf(search, "im_default.dll")}});
    editor.action("Open1")->trigger();
    // One box for the whole search, naming each file left out.
    QCOMPARE(editor.desktop.errors.size(), 1);
    for (const char* file : {"Could not load dll im_bad.dll", "im_twopairs.dll", "im_noexports.dll"})
      QVERIFY2(editor.desktop.errors[0].contains(file), qPrintable(editor.desktop.errors[0]));
    QCOMPARE(editor.desktop.dialogs[0].filter, QString::fromStdString(search.filter));
    QCOMPARE(editor.rows(), 2);
    QCOMPARE(editor.row(0).description, std::string("First"));

    const auto out = editor.folder / "out.txt";
    editor.desktop.chooseFiles({FileChoice{out, 1}});
    editor.action("Save1")->trigger();
    // The count rises from 1 to 2: saving reports its own bad plug-in in one more box, and the
    // import plug-ins are not reported again.
    QCOMPARE(editor.desktop.errors.size(), 2);
    QVERIFY2(editor.desktop.errors[1].startsWith("Could not load dll ex_bad.dll: "),
             qPrintable(editor.desktop.errors[1]));
    QVERIFY(std::filesystem::exists(out));
  }

  // The file can be read but holds no matching commands. That must count as a failed open, not as
  // an empty list that replaces the user's rows.
  void openingABatchFileOfAnotherKindFailsAndKeepsTheList() {
    Editor editor;
    copyPlugins(editor.folder.path(), {"im_cmd.dll"});
    const auto other = editor.folder / "other.cmd";
    test::writeFile(other, "@ECHO OFF\r\nECHO Hello\r\nCOPY a.txt b.txt\r\n");
    fillList(editor);
    editor.desktop.answer({false});
    editor.desktop.chooseFiles({FileChoice{other, 1}});
    editor.action("Open1")->trigger();
    QCOMPARE(editor.desktop.errors.size(), 1);
    QVERIFY2(editor.desktop.errors[0].contains(QString::fromStdString(other.string()) +
                                               " holds no install commands of this kind"),
             qPrintable(editor.desktop.errors[0]));
    QCOMPARE(editor.rows(), 1);
    QVERIFY(editor.main().unsavedChanges());
    QVERIFY(recentCaptions(editor).isEmpty());
  }

  void openAsksTheSaveQuestionFirst() {
    Editor editor;
    copyPlugins(editor.folder.path(), {"im_default.dll"});
    fillList(editor);
    editor.desktop.answer({true});
    // An empty choice stands for a cancelled dialog. Answering yes leads to the save dialog, and
    // cancelling that must stop the open as well, so the only dialog recorded is "Save file".
    editor.desktop.chooseFiles({std::nullopt});
    editor.action("Open1")->trigger();
    QCOMPARE(editor.desktop.questions, QStringList{test::kSaveQuestion});
    QCOMPARE(editor.desktop.dialogs.size(), 1u);
    QCOMPARE(editor.desktop.dialogs[0].title, QString("Save file"));
    QCOMPARE(editor.rows(), 1);

    editor.desktop.answer({false});
    editor.desktop.chooseFiles({FileChoice{editor.folder / "doc.cmd", 1}});
    editor.action("Open1")->trigger();
    // Two rows and not three: once the question is answered with no, the loaded rows take the
    // place of the unsaved one.
    QCOMPARE(editor.rows(), 2);
    QCOMPARE(editor.row(0).description, std::string("First"));
  }

  void noImportPluginGivesAnEmptyFilterAndAClearError() {
    Editor editor;
    // Index 0 matches the empty filter, where there is no entry to choose. The dialog still
    // appears, and the error comes after it.
    editor.desktop.chooseFiles({FileChoice{editor.folder / "doc.cmd", 0}});
    editor.action("Open1")->trigger();
    QCOMPARE(editor.desktop.dialogs[0].filter, QString());
    QCOMPARE(editor.desktop.errors.size(), 1);
    QVERIFY(editor.desktop.errors[0].contains("No import plug-in"));
  }

  void recentFilesKeepFiveAndReopenThroughTheirPlugin() {
    Editor editor;
    copyPlugins(editor.folder.path(), {"im_default.dll"});
    // Queues exactly one file choice per open. No answer to the save question is needed, since a
    // successful open leaves the document without unsaved changes.
    const auto open = [&](const char* name) {
      editor.desktop.chooseFiles({FileChoice{editor.folder / name, 1}});
      editor.action("Open1")->trigger();
    };
    open("a.cmd");
    open("b.cmd");
    open("a.cmd");
    const QString folder = QString::fromStdString(editor.folder.path().string()) + "/";
    // Opening a.cmd again neither adds a second entry nor moves the first one up: b.cmd, added
    // later, stays on top.
    QCOMPARE(recentCaptions(editor), (QStringList{"&1 " + folder + "b.cmd", "&2 " + folder + "a.cmd"}));
    QVERIFY(editor.action("N4")->isVisible());
    // From b, a the list grows to e, d, c, b, a; f.cmd then pushes out a.cmd, the oldest, which
    // leaves b.cmd as number 5.
    for (const char* name : {"c.cmd", "d.cmd", "e.cmd", "f.cmd"}) open(name);
    QCOMPARE(recentCaptions(editor).size(), 5);
    QCOMPARE(recentCaptions(editor).first(), "&1 " + folder + "f.cmd");
    QCOMPARE(recentCaptions(editor).last(), "&5 " + folder + "b.cmd");

    // Reopens b.cmd with no file choice queued, as the entry already knows its path. The order of
    // the list must not change.
    editor.action("MRUItem5")->trigger();
    QCOMPARE(editor.control<QLineEdit>("edTitle")->text(), "From " + folder + "b.cmd");
    QCOMPARE(recentCaptions(editor).first(), "&1 " + folder + "f.cmd");

    // With the plug-in file gone, the entry for f.cmd can no longer be opened, and the error has
    // to name the missing file.
    std::filesystem::remove(editor.folder / "im_default.dll");
    editor.action("MRUItem1")->trigger();
    QCOMPARE(editor.desktop.errors.size(), 1);
    QVERIFY2(editor.desktop.errors[0].contains("im_default.dll"), qPrintable(editor.desktop.errors[0]));
    QVERIFY(editor.desktop.errors[0].contains("no longer"));
  }
};

// Supplies main with the application object that widgets need. The moc file included after it is
// required because the Q_OBJECT class is declared in a .cpp file; without it the class's
// meta-object code would be missing at link time.
QTEST_MAIN(OpenSaveTest)
#include "open_save_test.moc"
