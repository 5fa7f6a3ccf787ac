/*
 * Runs the editor's main window through start, list editing, header fields, New, Save, close and
 * restart, comparing what the widgets show with the document and the settings file. A test builds
 * an Editor, or EditorWindows over its own TempDir when files must be in place first or a second
 * start is needed. The scripted desktop hands out answers and file choices queued beforehand and
 * records questions, errors and started programs. Steps for a modal dialog must be queued before
 * the click or trigger that opens it, since that call returns only after the dialog closes.
 */
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QWindowStateChangeEvent>
#include <QtTest>

#include <functional>
#include <memory>

#include "core/base/version.h"
#include "gui/common/qt_text.h"
#include "gui/common/spin_edit.h"
#include "gui/editor/editor_windows.h"
#include "gui/editor/header_frame.h"
#include "tests/common/program_folder.h"
#include "tests/common/temp_dir.h"
#include "tests/gui/common/scripted_desktop.h"
#include "tests/gui/editor/editor_fixture.h"

using namespace vantrell;
using test::Editor;
using test::kSaveQuestion;
using test::kScreen;
using test::ScriptedDesktop;
using test::TempDir;

namespace {

// Appends straight to the document, which leaves unsavedChanges() false. Tests rely on that: a
// change flag seen later comes from the step under test, not from the setup. Row "d1" has index 0.
void fill(Editor& editor, int count) {
  for (int i = 1; i <= count; ++i) editor.main().document().append({"d" + std::to_string(i), "p", ""});
}

// The events a person's double-click produces: press, release, double-click, release.
void doubleClick(QWidget* widget, QPoint pos) {
  const QPointF local(pos);
  const QPointF global(widget->mapToGlobal(pos));
  // The second value of each pair is the set of buttons still held after the event, so both
  // releases carry NoButton although the button that changed is the left one throughout.
  for (auto [type, buttons] :
       {std::pair{QEvent::MouseButtonPress, Qt::LeftButton}, std::pair{QEvent::MouseButtonRelease, Qt::NoButton},
        std::pair{QEvent::MouseButtonDblClick, Qt::LeftButton}, std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
    QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
}

// A single press and release sent straight to the widget, with the same button states as in
// doubleClick.
void click(QWidget* widget, QPoint pos) {
  for (auto [type, buttons] :
       {std::pair{QEvent::MouseButtonPress, Qt::LeftButton}, std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
}

// Puts the order of all rows into one text, so that a move, a copy or a deletion is checked by a
// single comparison such as "d1 d3 d2".
QString descriptions(Editor& editor) {
  QStringList out;
  for (int i = 0; i < editor.rows(); ++i) out << toQt(editor.row(i).description);
  return out.join(' ');
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startsWithDefaultsWhenNoSettingsExist() {
    Editor editor;
    QCOMPARE(editor.main().windowTitle(), QString("Vantrell.cmd Creator v") + kProgramVersion);
    QCOMPARE(editor.main().programVersion(), QString(kProgramVersion));
    QCOMPARE(editor.main().size(), QSize(784, 365));
    // Centred on the 1280 by 800 screen of the fixture: half of 784 is 392 and half of 365,
    // rounded down, is 182, which gives the point (248, 218).
    QCOMPARE(editor.main().pos(), QPoint(1280 / 2 - 392, 800 / 2 - 182));
    QCOMPARE(editor.main().minimumSize(), QSize(579, 221));
    QVERIFY(!(editor.main().windowState() & Qt::WindowMaximized));
    QCOMPARE(editor.control<QLineEdit>("edTitle")->text(), QString("Installing Programs"));
    QCOMPARE(editor.control<QComboBox>("edProgPath")->currentText(), QString());
    QCOMPARE(editor.control<SpinEdit>("spnIncrement")->text(), QString("1"));
    QVERIFY(!editor.control<QCheckBox>("CheckBox1")->isChecked());
    // Filling the header with its defaults must not count as an edit, or closing an untouched
    // editor would ask to save.
    QVERIFY(!editor.main().unsavedChanges());
    QCOMPARE(editor.rows(), 0);
  }

  void startsWithStoredPlacementAndHeader() {
    Editor editor(
        "[FormMain]\r\nPosX=100\r\nPosY=300\r\nWidth=0x280\r\nHeight=abc\r\nProgPath=%cdrom%\\Install\\\r\n"
        "CMDOW=1\r\nTitle=Office\r\nIncrement=20\r\n");
    // PosX holds the distance from the top and PosY the one from the left, so PosX=100 and
    // PosY=300 give the point (300, 100). Existing settings files depend on this order.
    QCOMPARE(editor.main().pos(), QPoint(300, 100));
    // Width=0x280 is read as hexadecimal, 640. "abc" is no number, so the height falls back to the
    // default of 365.
    QCOMPARE(editor.main().size(), QSize(640, 365));
    QCOMPARE(editor.control<QComboBox>("edProgPath")->currentText(), QString("%cdrom%\\Install\\"));
    QVERIFY(editor.control<QCheckBox>("CheckBox1")->isChecked());
    QCOMPARE(editor.control<QLineEdit>("edTitle")->text(), QString("Office"));
    QCOMPARE(editor.control<SpinEdit>("spnIncrement")->text(), QString("20"));
    QVERIFY(!editor.main().unsavedChanges());
  }

  // Max=1 wins even where a width and a position are stored beside it.
  void maxOpensMaximised() {
    Editor editor("[FormMain]\r\nMax=1\r\nWidth=600\r\nPosX=5\r\n");
    QVERIFY(editor.main().windowState() & Qt::WindowMaximized);
  }

  void dialogsAreMadeAfterTheFirstShowInTheirOrder() {
    Editor editor;
    auto dialogs = [&] {
      QStringList names;
      // Direct children come in the order they were added to the window, so the list of names also
      // shows the order in which the dialogs were made.
      for (QDialog* dialog : editor.main().findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        names << dialog->objectName();
      return names;
    };
    QCOMPARE(dialogs(), QStringList());
    editor.main().show();
    // The dialogs are not there yet when show() returns, so the check is repeated while events
    // run, until they appear or the time allowed is over.
    QTRY_COMPARE(dialogs(), (QStringList{"frmAdd", "AboutBox", "frmFromDatabase", "frmToDatabase"}));
    // The member and the lookup by name have to lead to one and the same dialog, not to two of a
    // kind.
    QCOMPARE(static_cast<QWidget*>(editor.windows->AboutBox), editor.main().findChild<QWidget*>("AboutBox"));
  }

  void aDialogReachedBeforeTheFirstShowIsMadeThen() {
    Editor editor;
    // Using frmAdd is what makes it here, as the window is never shown. The other dialogs stay
    // unmade, which the AboutBox check confirms.
    editor.clickAdd({"x", "", ""});
    QCOMPARE(editor.rows(), 1);
    QCOMPARE(editor.main().findChild<QDialog*>("frmAdd"), static_cast<QDialog*>(editor.windows->frmAdd));
    QVERIFY(!editor.main().findChild<QDialog*>("AboutBox"));
  }

  void leftOverExecuteFileIsDeleted() {
    TempDir folder;
    test::writeFile(folder / "Execute.cmd", "@echo off\r\n");
    ScriptedDesktop desktop;
    // Built by hand instead of through the Editor fixture because the file has to lie in the
    // folder before the constructor runs. The deletion happens there; no show() is needed.
    EditorWindows windows(EditorEnvironment{folder.path(), desktop, kScreen});
    QVERIFY(!std::filesystem::exists(folder / "Execute.cmd"));
  }

  // Unless the user named it on the command line: then it is opened.
  void anExecuteFileNamedOnTheCommandLineIsKeptAndRead() {
    TempDir folder;
    test::writeFile(folder / "Execute.cmd", "REG ADD %KEY%\\005 /VE /D \"Kept\" /f\r\n");
    ScriptedDesktop desktop;
    EditorWindows windows(
        EditorEnvironment{folder.path(), desktop, kScreen, {(folder / "Execute.cmd").string()}});
    windows.frmMain.show();
    // The file is read in connection with the show, so the count is polled. The 1 is spelled as
    // std::size_t because the comparison needs the same type on both sides.
    QTRY_COMPARE(windows.frmMain.document().rowCount(), std::size_t{1});
    QVERIFY(std::filesystem::exists(folder / "Execute.cmd"));
    QCOMPARE(desktop.errors, QStringList());
  }

  // A size far beyond the desktop, from the settings or a language file,
  // would cost the window gigabytes of drawing memory: it gets the desktop's.
  void aSizeBeyondTheDesktopGivesAWindowThatFitsIt() {
    // The available area of all screens together, as Qt reports it, and not kScreen, which only
    // serves for placing the window.
    const QSize desktop = QGuiApplication::primaryScreen()->availableVirtualGeometry().size();
    // Both sources ask for 2147483647 by 2147483647, the largest signed 32-bit number; the
    // language file writes the height in hexadecimal with a leading $.
    for (const bool fromLanguageFile : {false, true}) {
      TempDir folder;
      if (fromLanguageFile)
        test::writeFile(folder / "English.lng", "[TfrmMain]\r\nWidth=2147483647\r\nHeight=$7FFFFFFF\r\n");
      else
        test::writeFile(folder / "Vantrell.ini", "[FormMain]\r\nWidth=2147483647\r\nHeight=2147483647\r\n");
      ScriptedDesktop desktopDialogs;
      EditorWindows windows(EditorEnvironment{folder.path(), desktopDialogs, kScreen});
      QCOMPARE(windows.frmMain.size(), desktop);
    }
  }

  // Nor is a list saved there, where the next start would delete it.
  void aListIsNeverSavedAsTheFileTheNextStartDeletes() {
    Editor editor;
    // Without an export plug-in every save fails, and the refusal checked below could not be told
    // from that failure.
    test::copyPlugins(editor.folder.path(), {"ex_cmd.dll"});
    editor.clickAdd({"keep me", "setup.exe", "/S"});
    // The second name reaches the same file by a detour through "sub" and "..", so comparing the
    // path as plain text would let it through.
    for (const auto& name : {editor.folder / "Execute.cmd", editor.folder / "sub" / ".." / "Execute.cmd"}) {
      editor.desktop.chooseFiles({FileChoice{name, 1}});
      editor.action("Save1")->trigger();
      QVERIFY(!std::filesystem::exists(editor.folder / "Execute.cmd"));
      QVERIFY(editor.main().unsavedChanges());
      QCOMPARE(editor.desktop.errors.size(), 1);
      QVERIFY2(editor.desktop.errors[0].contains("deleted at every start"), qPrintable(editor.desktop.errors[0]));
      // Each round expects exactly one error, so the one from the first name must be gone before
      // the second is tried.
      editor.desktop.errors.clear();
    }
    // A name that merely starts alike is accepted. This also proves that the plug-in works and
    // that the refusals above were about the file.
    editor.desktop.chooseFiles({FileChoice{editor.folder / "execute-list.cmd", 1}});
    editor.action("Save1")->trigger();
    QCOMPARE(editor.desktop.errors, QStringList());
    QVERIFY(!editor.main().unsavedChanges());
  }

  // What the Program Path box shows is what the document holds: typing
  // a beginning of a listed path is not completed to that path.
  void theProgramPathTypedIsTheOneShownAndKept() {
    Editor editor;
    editor.main().show();
    // Typing and Tab depend on real keyboard focus, which Qt gives only to a widget in the active
    // window.
    QApplication::setActiveWindow(&editor.main());
    QVERIFY(QTest::qWaitForWindowActive(&editor.main()));
    auto* path = editor.control<QComboBox>("edProgPath");
    path->lineEdit()->setFocus();
    path->lineEdit()->selectAll();
    QTest::keyClick(path->lineEdit(), Qt::Key_Backspace);
    // The box lists paths starting with "%cdrom%", so completion would have something to offer for
    // these three characters.
    QTest::keyClicks(path->lineEdit(), "%cd");
    QCOMPARE(path->currentText(), QString("%cd"));
    // Leaving the box is a second moment at which a completion could replace the text, hence the
    // same check before and after Tab.
    QTest::keyClick(path->lineEdit(), Qt::Key_Tab);
    QCOMPARE(path->currentText(), QString("%cd"));
    QCOMPARE(editor.main().document().header().programPath, std::string("%cd"));
  }

  void everyNamedPartExists() {
    Editor editor;
    // Checked before add() makes the dialog: that one is a child of the main window and has a
    // bttnAdd too, which could otherwise satisfy the search for the main window's own button.
    for (const char* name : {"File1",
                             "New1",
                             "Vantrellcmd1",
                             "XPLode1",
                             "Open1",
                             "Save1",
                             "N1",
                             "MRUItems1",
                             "N4",
                             "Exit1",
                             "Edit1",
                             "Add1",
                             "Normal2",
                             "Fromdatabase1",
                             "Todatabase1",
                             "Edit2",
                             "Delete1",
                             "Duplicate1",
                             "Language1",
                             "Help1",
                             "Contents1",
                             "N2",
                             "Updatedatabase1",
                             "N3",
                             "About1",
                             "PopupMenu1",
                             "Normal1",
                             "Database1",
                             "actEdit",
                             "actDelete",
                             "actDuplicate",
                             "actUp",
                             "actDown",
                             "lvProg",
                             "frameVantrell1",
                             "edTitle",
                             "edProgPath",
                             "spnIncrement",
                             "CheckBox1",
                             "bttnAdd",
                             "bttnEdit",
                             "bttnDelete",
                             "bttnDuplicate",
                             "bttnUp",
                             "SpeedButton1"})
      QVERIFY2(editor.main().findChild<QObject*>(name), name);
    for (const char* name : {"edDesc", "edProgFile", "edParam", "bttnAdd", "Button1", "JvCaptionButton1"})
      QVERIFY2(editor.add().findChild<QObject*>(name), name);
    // The class name from the meta object includes the namespace, and it changes when the class is
    // renamed or loses its Q_OBJECT.
    QCOMPARE(QString(editor.main().metaObject()->className()), QString("vantrell::TfrmMain"));
    QCOMPARE(editor.windows->frmAdd->parent(), &editor.main());
    // Both exist from the start but stay hidden in a fresh program folder.
    QVERIFY(!editor.action("MRUItems1")->isVisible());
    QVERIFY(!editor.action("N4")->isVisible());
    const QStringList columns = {"Description", "Program File", "Parameters"};
    for (int i = 0; i < 3; ++i) QCOMPARE(editor.list()->model()->headerData(i, Qt::Horizontal).toString(), columns[i]);
  }

  // A new row goes directly below the selected one, or to the end when nothing is selected. The
  // row names count from 1 and the columns from 0: "row 2 of 5 gives row 3" is selected index 1
  // and new index 2.
  void addPlacesTheNewRow_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("expectedRow");
    QTest::newRow("nothing selected appends") << 3 << -1 << 3;
    QTest::newRow("last selected appends") << 5 << 4 << 5;
    QTest::newRow("row 2 of 5 gives row 3") << 5 << 1 << 2;
  }
  void addPlacesTheNewRow() {
    QFETCH(int, rows);
    QFETCH(int, selected);
    QFETCH(int, expectedRow);
    Editor editor;
    fill(editor, rows);
    if (selected >= 0) editor.select(selected);
    editor.clickAdd({"Acrobat", "setup.exe", "/s"});
    QCOMPARE(editor.seenCaption, QString("Add Command"));
    QCOMPARE(editor.seenButton, QString("&Add"));
    QCOMPARE(editor.rows(), rows + 1);
    QCOMPARE(editor.row(expectedRow), (CommandRow{"Acrobat", "setup.exe", "/s"}));
    // The selection stays on the old row and does not jump to the new one, so several rows added
    // in turn each land directly below the same row.
    QCOMPARE(editor.selected(), selected);
    QVERIFY(editor.main().unsavedChanges());
    // A confirmed dialog is emptied as well, so the next Add starts with blank fields.
    QCOMPARE(editor.fieldText("edDesc"), QString());
  }

  void addWithEmptyDescriptionStoresStar() {
    Editor editor;
    editor.clickAdd({"", "", ""});
    // The document stores "*" for an empty description. The Edit dialog turns it back into an
    // empty field, as editShowsTheRowAndWritesItBack shows.
    QCOMPARE(editor.row(0), (CommandRow{"*", "", ""}));
  }

  void addFromMenuAndPopupUseTheSameDialog() {
    Editor editor;
    editor.answerDialog([](TfrmAdd& d) { d.showFields({"a", "", ""}); }, true);
    editor.action("Normal2")->trigger();
    // Prepared steps serve one showing of the dialog, so they are queued again for the second.
    editor.answerDialog([](TfrmAdd& d) { d.showFields({"b", "", ""}); }, true);
    editor.action("Normal1")->trigger();
    QCOMPARE(descriptions(editor), QString("a b"));
  }

  void cancelledDialogChangesNothingAndEmptiesItsFields() {
    Editor editor;
    fill(editor, 1);
    editor.clickAdd({"x", "y", "z"}, false);
    QCOMPARE(editor.rows(), 1);
    QVERIFY(!editor.main().unsavedChanges());
    editor.select(0);
    editor.answerDialog([](TfrmAdd& d) { d.showFields({"changed", "", ""}); }, false);
    editor.action("actEdit")->trigger();
    QCOMPARE(editor.row(0).description, std::string("d1"));
    QVERIFY(!editor.main().unsavedChanges());
    // seenFields is taken before the dialog is filled. It therefore shows what the dialog held on
    // opening, and nothing of the cancelled "changed" may be left in it.
    editor.clickAdd({}, false);
    QCOMPARE(editor.seenFields, CommandRow{});
  }

  void editShowsTheRowAndWritesItBack() {
    Editor editor;
    editor.main().document().append({"*", "setup.exe", "/qn"});
    editor.select(0);
    editor.answerDialog([](TfrmAdd&) {}, true);
    QTest::mouseClick(editor.control<QPushButton>("bttnEdit"), Qt::LeftButton);
    QCOMPARE(editor.seenCaption, QString("Edit Command"));
    QCOMPARE(editor.seenButton, QString("&Save change"));
    // The stored "*" appears as an empty description and becomes "*" again on saving, so the user
    // never sees the mark.
    QCOMPARE(editor.seenFields, (CommandRow{"", "setup.exe", "/qn"}));
    QCOMPARE(editor.row(0), (CommandRow{"*", "setup.exe", "/qn"}));
    // Confirming counts as a change even when the row comes back exactly as it was.
    QVERIFY(editor.main().unsavedChanges());
    QCOMPARE(editor.fieldText("edProgFile"), QString());
  }

  // A field shows a text of any length whole: cut to a field's usual 32,767
  // characters, a row's untouched texts would be cut when its edit is saved.
  void longTextsSurviveAnEditAndTheHeader() {
    Editor editor;
    const std::string longText(40'000, 'p');
    editor.main().document().append({"Setup", "setup.exe", longText});
    editor.select(0);
    // Only the description is touched. The 40,000 characters of parameters travel into the dialog
    // and back, and a cut at 32,767 would show in the comparison below.
    editor.answerDialog([](TfrmAdd& d) { d.findChild<QLineEdit*>("edDesc")->setText("Changed"); }, true);
    editor.action("actEdit")->trigger();
    QCOMPARE(editor.row(0), (CommandRow{"Changed", "setup.exe", longText}));

    DocumentHeader header = editor.main().document().header();
    header.title = std::string(40'000, 't');
    header.programPath = std::string(40'000, 'q');
    // Shown through the frame directly, as after a load. The lengths are compared because the
    // title and the path sit in different kinds of widget, a line edit and a combo box, each with
    // a limit of its own.
    editor.main().findChild<TframeVantrell*>()->showHeader(header);
    QCOMPARE(editor.control<QLineEdit>("edTitle")->text().size(), 40'000);
    QCOMPARE(editor.control<QComboBox>("edProgPath")->currentText().size(), 40'000);
  }

  // A text of megabytes would be laid out whole on every keystroke, about
  // half a second a megabyte: a field shows only its start, read-only, and
  // the document keeps the whole text until the user puts another there.
  void textsTooLongToEditAreShownCutAndKeptWhole() {
    Editor editor;
    const std::string huge(2'000'000, 'h');
    editor.main().document().append({"Setup", huge, huge});
    editor.select(0);
    editor.answerDialog(
        [](TfrmAdd& d) {
          auto* programFile = d.findChild<QLineEdit*>("edProgFile");
          QVERIFY(programFile->isReadOnly());
          QVERIFY(programFile->text().size() < 5'000);
          // The cut is marked by an ellipsis, U+2026, as the last character.
          QVERIFY(programFile->text().endsWith(QChar(0x2026)));
          // Three cases in one edit: the description is an ordinary text that changes, the
          // parameters are a cut text that gets replaced, and the program file is a cut text left
          // alone, which must be stored in full and not as displayed.
          d.findChild<QLineEdit*>("edDesc")->setText("Changed");
          d.findChild<QComboBox*>("edParam")->setEditText("/S");
        },
        true);
    editor.action("actEdit")->trigger();
    QCOMPARE(editor.row(0), (CommandRow{"Changed", huge, "/S"}));

    DocumentHeader header = editor.main().document().header();
    header.title = huge;
    header.programPath = huge;
    // The document gets the whole header before the frame shows it. The frame displays only the
    // start, so the full texts can come from nowhere else.
    editor.main().document().setHeader(header);
    auto* frame = editor.main().findChild<TframeVantrell*>();
    frame->showHeader(header);
    auto* title = editor.control<QLineEdit>("edTitle");
    QVERIFY(title->isReadOnly());
    QVERIFY(title->text().size() < 5'000);
    auto* path = editor.control<QComboBox>("edProgPath");
    QVERIFY(path->lineEdit()->isReadOnly());
    // Stands for picking an entry from the list. The new path is short, so the box becomes
    // editable again and the document takes it over.
    emit path->textActivated("%cdrom%\\");
    QVERIFY(!path->lineEdit()->isReadOnly());
    QCOMPARE(editor.main().document().header().programPath, std::string("%cdrom%\\"));
    // Changing one header field must not write the other one back from its shortened display.
    QCOMPARE(editor.main().document().header().title, huge);

    header.title = "Short again";
    // The read-only state belongs to the text shown, not to the field: a short title makes it
    // editable again.
    frame->showHeader(header);
    QVERIFY(!title->isReadOnly());
  }

  // The list shows the start of a very long text: laying out megabytes on
  // every repaint would freeze the window. The document keeps all of it.
  void theListShowsTheStartOfAVeryLongText() {
    Editor editor;
    // The text begins with a two-byte character and the third column below with a three-byte one,
    // so the shortened display is also checked for decoding UTF-8 correctly.
    const std::string longText = "\xC3\xA9" + std::string(1'000'000, 'x');
    editor.main().document().append({longText, "a.exe", "\xE2\x82\xAC" + std::string(5'000, 'y')});
    editor.main().document().append({"short", "b.exe", ""});
    const QAbstractItemModel* model = editor.list()->model();
    // The tooltip is shortened as well; it would have to lay out the same megabyte.
    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
      const QString shown = model->index(0, 0).data(role).toString();
      QVERIFY(shown.size() < 10'000);
      QVERIFY(shown.startsWith(QString::fromUtf8("\xC3\xA9xxx")));
      QVERIFY(shown.endsWith(QChar(0x2026)));
      QVERIFY(model->index(0, 2).data(role).toString().startsWith(QChar(0x20AC)));
      // A text that fits gets neither a cut nor an ellipsis.
      QCOMPARE(model->index(1, 0).data(role).toString(), QString("short"));
    }
    QCOMPARE(editor.row(0).description, longText);

    // A copied cell is the whole text, not the shortened one.
    editor.select(0);
    // Copy takes the current cell, here the parameters, although the whole row is selected.
    editor.list()->setCurrentIndex(model->index(0, 2));
    QTest::keySequence(editor.list(), QKeySequence::Copy);
    QCOMPARE(fromQt(QGuiApplication::clipboard()->text()), editor.row(0).parameters);
  }

  // A text starting with a byte-order mark keeps it through the windows: an
  // Edit confirmed unchanged changes nothing, and neither does the header.
  void aByteOrderMarkAtTheStartIsPartOfTheText() {
    Editor editor;
    const std::string bom = "\xEF\xBB\xBF";
    // A decoder that drops one leading mark would damage each field in its own way: the
    // description loses its only one, the program file keeps one of two, and the parameters become
    // empty.
    const CommandRow row{bom + "Office", bom + bom + "setup.exe", bom};
    editor.main().document().append({row.description, row.programFile, row.parameters});
    editor.select(0);
    editor.answerDialog([](TfrmAdd&) {}, true);
    editor.action("actEdit")->trigger();
    QCOMPARE(editor.row(0), row);

    DocumentHeader header = editor.main().document().header();
    header.title = bom + "Title";
    editor.main().findChild<TframeVantrell*>()->showHeader(header);
    // Converted back with fromQt so that the comparison is made on bytes, where a lost mark cannot
    // hide behind equal-looking text.
    QCOMPARE(fromQt(editor.control<QLineEdit>("edTitle")->text()), header.title);
  }

  void aClickSelectsTheWholeRow() {
    Editor editor;
    fill(editor, 3);
    editor.main().show();
    // Rows have a dependable position on screen only once the window is laid out and exposed, and
    // the click below is aimed at such a position.
    QVERIFY(QTest::qWaitForWindowExposed(&editor.main()));
    QWidget* viewport = editor.list()->viewport();
    const QRect third = editor.list()->visualRect(editor.list()->model()->index(2, 1));
    click(viewport, third.center());
    QCOMPARE(editor.selected(), 2);
    // The click hits the middle column, yet all three cells of the row are selected.
    QCOMPARE(editor.list()->selectionModel()->selectedIndexes().size(), 3);
    QVERIFY(editor.action("actUp")->isEnabled());
  }

  void aClickBelowTheRowsKeepsTheSelection() {
    Editor editor;
    fill(editor, 3);
    editor.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor.main()));
    CommandListView* list = editor.list();
    QWidget* viewport = list->viewport();
    const QPoint below(viewport->width() / 2, viewport->height() - 5);
    // Guards the test itself: if the rows ever filled the list, the point would hit one and the
    // clicks below would prove nothing.
    QVERIFY(!list->indexAt(below).isValid());

    QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
    QCOMPARE(editor.selected(), -1);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 2)).center());
    QCOMPARE(editor.selected(), 1);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
    QCOMPARE(editor.selected(), 1);
    // The current cell is kept along with the row, down to the column that was clicked, so the
    // keyboard goes on from there.
    QCOMPARE(list->currentIndex(), list->model()->index(1, 2));
    QVERIFY(editor.action("actEdit")->isEnabled());
  }

  void keysMoveTheSelectionAndKeepItInSight() {
    Editor editor;
    // Far more rows than fit in the window, so End, Home and PageDown are forced to scroll.
    fill(editor, 200);
    editor.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor.main()));
    CommandListView* list = editor.list();
    editor.select(0);
    list->setFocus();
    auto inSight = [&] {
      const QRect row = list->visualRect(list->currentIndex());
      return list->viewport()->rect().contains(row);
    };
    // Each key goes on from where the one before ended: from 0 Down gives 1, End 199, Up 198, Home
    // 0. How far PageDown goes depends on the window's height, so -1 leaves its row unchecked.
    const struct {
      Qt::Key key;
      int row;
    } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_End, 199}, {Qt::Key_Up, 198}, {Qt::Key_Home, 0}, {Qt::Key_PageDown, -1}};
    for (const auto& step : steps) {
      QTest::keyClick(list, step.key);
      if (step.row >= 0) QCOMPARE(editor.selected(), step.row);
      QVERIFY2(inSight(), qPrintable(QString("row %1 out of sight").arg(editor.selected())));
    }
    // Replaces the exact row for PageDown: it must go further than Down would.
    QVERIFY(editor.selected() > 1);
    // Turns the row into a place on screen and back again, which fails if drawing and hit-testing
    // disagree after scrolling.
    QCOMPARE(list->indexAt(list->visualRect(list->currentIndex()).center()).row(), editor.selected());
  }

  void doubleClickEditsOnlyASelectedRow() {
    Editor editor;
    fill(editor, 2);
    editor.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor.main()));
    QWidget* viewport = editor.list()->viewport();
    const QPoint empty(5, viewport->height() - 5);
    // No steps are queued here. A dialog opened by this double-click would wait for an answer
    // nobody gives.
    doubleClick(viewport, empty);
    QVERIFY(editor.desktop.errors.isEmpty());
    QVERIFY(!editor.main().unsavedChanges());

    const QPoint second = editor.list()->visualRect(editor.list()->model()->index(1, 0)).center();
    editor.answerDialog([](TfrmAdd& d) { d.showFields({"edited", "", ""}); }, true);
    // No row was selected beforehand. The first press of the double-click selects the row, and
    // that is the selection the edit then uses.
    doubleClick(viewport, second);
    QCOMPARE(editor.row(1).description, std::string("edited"));
  }

  void deleteAsksAndLeavesNoSelection() {
    Editor editor;
    fill(editor, 3);
    editor.select(1);
    // One answer is queued for each question, so the refusal comes first and the agreement is
    // added only once its effects have been checked.
    editor.desktop.answer({false});
    QTest::mouseClick(editor.control<QPushButton>("bttnDelete"), Qt::LeftButton);
    QCOMPARE(editor.rows(), 3);
    QVERIFY(!editor.main().unsavedChanges());
    QCOMPARE(editor.desktop.questions.last(), QString("Are you sure that you want to delete this command?"));

    editor.desktop.answer({true});
    editor.action("Delete1")->trigger();
    QCOMPARE(descriptions(editor), QString("d1 d3"));
    QVERIFY(editor.main().unsavedChanges());
    // The selection does not pass on to the neighbouring row, so a second Delete cannot remove a
    // row the user never chose. All row commands go disabled with it.
    QCOMPARE(editor.selected(), -1);
    for (const char* name : {"actEdit", "actDelete", "actDuplicate", "actUp", "actDown", "Edit2"})
      QVERIFY2(!editor.action(name)->isEnabled(), name);
    QVERIFY(!editor.control<QPushButton>("bttnEdit")->isEnabled());
  }

  void duplicateAppendsACopyAndKeepsTheSelection() {
    Editor editor;
    fill(editor, 3);
    editor.select(0);
    // The answers are used in order: the action is refused and copies nothing, then the button is
    // confirmed and does.
    editor.desktop.answer({false, true});
    editor.action("actDuplicate")->trigger();
    QCOMPARE(editor.rows(), 3);
    QVERIFY(!editor.main().unsavedChanges());
    QTest::mouseClick(editor.control<QPushButton>("bttnDuplicate"), Qt::LeftButton);
    QCOMPARE(editor.desktop.questions.last(),
             QString("Are you sure that you want to create a duplicate of this command?\nThe command will be added to "
                     "the end of the list."));
    // The copy goes to the end of the list, unlike an added row, which goes below the selected
    // one.
    QCOMPARE(descriptions(editor), QString("d1 d2 d3 d1"));
    QCOMPARE(editor.selected(), 0);
    QVERIFY(editor.main().unsavedChanges());
  }

  void upAndDownMoveTheSelectedRowOnly() {
    Editor editor;
    fill(editor, 3);
    editor.select(2);
    // Row d3 moves from index 2 to 1 and the selection goes with it, so pressing the button again
    // would move the same row further.
    QTest::mouseClick(editor.control<QToolButton>("bttnUp"), Qt::LeftButton);
    QCOMPARE(descriptions(editor), QString("d1 d3 d2"));
    QCOMPARE(editor.selected(), 1);
    editor.select(0);
    // Up on the first row does nothing, and the action stays enabled all the same. The last row
    // behaves alike with Down at the end of this test.
    QTest::mouseClick(editor.control<QToolButton>("bttnUp"), Qt::LeftButton);
    QCOMPARE(descriptions(editor), QString("d1 d3 d2"));
    QVERIFY(editor.action("actUp")->isEnabled());
    // SpeedButton1 is the counterpart of bttnUp: d1 goes from index 0 to 1 and gives "d3 d1 d2".
    QTest::mouseClick(editor.control<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(descriptions(editor), QString("d3 d1 d2"));
    QCOMPARE(editor.selected(), 1);
    editor.select(2);
    editor.action("actDown")->trigger();
    QCOMPARE(descriptions(editor), QString("d3 d1 d2"));
    QVERIFY(editor.action("actDown")->isEnabled());
  }

  // A row moved past the edge of the visible rows takes the view with it, so
  // the row being moved stays in sight however often it is moved.
  void aMovedRowStaysInSight() {
    Editor editor;
    fill(editor, 100);
    editor.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor.main()));
    CommandListView* list = editor.list();
    auto inSight = [&](int row) {
      return list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0)));
    };
    // Index 50 holds "d51". Thirty moves up take it to index 20 and sixty down to index 80, and
    // its description proves that the same row was moved throughout.
    editor.select(50);
    for (int i = 0; i < 30; ++i) editor.action("actUp")->trigger();
    QCOMPARE(editor.selected(), 20);
    QCOMPARE(editor.row(20).description, std::string("d51"));
    QVERIFY(inSight(20));
    for (int i = 0; i < 60; ++i) editor.action("actDown")->trigger();
    QCOMPARE(editor.selected(), 80);
    QCOMPARE(editor.row(80).description, std::string("d51"));
    QVERIFY(inSight(80));
    // The current cell has to move together with the selection, or the next arrow key would start
    // from the row's old place.
    QCOMPARE(list->currentIndex().row(), 80);
  }

  void actionsFollowTheSelection() {
    Editor editor;
    fill(editor, 2);
    QVERIFY(!editor.action("actEdit")->isEnabled());
    editor.select(1);
    // One selected row enables all of them, even the up and down moves that have no effect at an
    // end of the list.
    for (const char* name : {"actEdit", "actDelete", "actDuplicate", "actUp", "actDown", "Edit2", "Delete1"})
      QVERIFY2(editor.action(name)->isEnabled(), name);
    QVERIFY(editor.control<QPushButton>("bttnDuplicate")->isEnabled());
  }

  void tabLeavesTheListForTheNextControl() {
    Editor editor;
    fill(editor, 3);
    editor.main().show();
    editor.main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor.main()));
    editor.select(0);
    editor.list()->setFocus();
    // Sent to the window rather than to the list, so that the key takes the normal way through
    // Qt's focus handling.
    QTest::keyClick(editor.main().windowHandle(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != editor.list());
    QCOMPARE(editor.selected(), 0);
    // Tab must not step from cell to cell either: the current column is unchanged while the focus
    // moves on.
    QCOMPARE(editor.list()->currentIndex().column(), 0);
  }

  void userHeaderEditsAreChanges() {
    Editor editor;
    // Typed keys count as the user's edit, while a text set by the program does not. The X lands
    // behind the default title because the cursor stands at its end.
    QTest::keyClicks(editor.control<QLineEdit>("edTitle"), "X");
    QVERIFY(editor.main().unsavedChanges());
    QCOMPARE(editor.main().document().header().title, std::string("Installing ProgramsX"));

    // A fresh editor for each field, because the change flag is already set after the first edit
    // and would prove nothing about the next.
    Editor pathEditor;
    pathEditor.control<QComboBox>("edProgPath")->textActivated("%SystemDrive%\\Apps\\");
    QVERIFY(pathEditor.main().unsavedChanges());

    Editor cmdowEditor;
    QTest::mouseClick(cmdowEditor.control<QCheckBox>("CheckBox1"), Qt::LeftButton);
    QVERIFY(cmdowEditor.main().unsavedChanges());
    QVERIFY(cmdowEditor.main().document().header().cmdow);
  }

  void newAnsweredNoDiscardsAndReloadsTheHeader() {
    Editor editor("[FormMain]\r\nTitle=Stored\r\nProgPath=%cdrom%\\\r\n");
    // "\b" is sent as Backspace: it removes the default "1" before the 5 is typed.
    QTest::keyClicks(editor.control<SpinEdit>("spnIncrement"), "\b5");
    fill(editor, 2);
    editor.control<QLineEdit>("edTitle")->setText("typed");
    // The typed X is what makes the title an unsaved change; setText alone leaves no trace of an
    // edit.
    QTest::keyClicks(editor.control<QLineEdit>("edTitle"), "X");
    editor.desktop.answer({false});
    editor.action("Vantrellcmd1")->trigger();
    QCOMPARE(editor.desktop.questions, QStringList{kSaveQuestion});
    QCOMPARE(editor.rows(), 0);
    QCOMPARE(editor.control<QLineEdit>("edTitle")->text(), QString("Stored"));
    QCOMPARE(editor.control<QComboBox>("edProgPath")->currentText(), QString("%cdrom%\\"));
    // Title and path return to the stored values, but the settings hold no increment, and the 5
    // typed before stays.
    QCOMPARE(editor.control<SpinEdit>("spnIncrement")->text(), QString("5"));
    QVERIFY(!editor.main().unsavedChanges());
  }

  void newWithoutChangesAsksNothing() {
    Editor editor;
    // Rows placed by fill leave the change flag clear, so New may drop them without a question.
    fill(editor, 1);
    editor.action("XPLode1")->trigger();
    QVERIFY(editor.desktop.questions.isEmpty());
    QCOMPARE(editor.rows(), 0);
  }

  // Two ways for a wanted save to fail: the file dialog is cancelled, which is no error, or a name
  // is chosen but the fresh folder has no export plug-in, which gives one.
  void newKeepsTheWorkWhenTheSaveDoesNotHappen_data() {
    QTest::addColumn<bool>("confirmDialog");
    QTest::addColumn<int>("errors");
    QTest::newRow("save dialog cancelled") << false << 0;
    QTest::newRow("save failed: no export plug-in") << true << 1;
  }
  void newKeepsTheWorkWhenTheSaveDoesNotHappen() {
    QFETCH(bool, confirmDialog);
    QFETCH(int, errors);
    Editor editor;
    editor.clickAdd({"keep me", "", ""});
    // Yes, save. The work may then go only if the save really succeeds.
    editor.desktop.answer({true});
    if (confirmDialog)
      editor.desktop.chooseFiles({FileChoice{editor.folder / "out.cmd", 1}});
    else
      editor.desktop.chooseFiles({std::nullopt});
    editor.action("XPLode1")->trigger();
    QCOMPARE(editor.rows(), 1);
    QVERIFY(editor.main().unsavedChanges());
    QCOMPARE(editor.desktop.errors.size(), errors);
    // A failed save is not tried again: the file dialog appears once. Its filter is empty because
    // there are no plug-ins to offer formats.
    QCOMPARE(editor.desktop.dialogs.size(), 1u);
    QCOMPARE(editor.desktop.dialogs[0].filter, QString());
  }

  void closeWritesTheSettingsInOrder() {
    Editor editor;
    editor.main().resize(700, 300);
    editor.main().move(40, 30);
    editor.control<QLineEdit>("edTitle")->setText("Office");
    // Neither setText nor setHeader counts as an edit by the user, so close() below asks nothing
    // and needs no answer.
    editor.main().document().setHeader({"Office", "%cdrom%\\", "07", true});
    QVERIFY(editor.main().close());
    // The window was moved to x 40 and y 30, and the file says PosX=30 and PosY=40, the same swap
    // that reading applies. The increment keeps its leading zero because it is stored as text.
    QCOMPARE(QString::fromStdString(editor.settingsText()),
             QString("[FormMain]\r\nMax=0\r\nWidth=700\r\nHeight=300\r\nPosX=30\r\nPosY=40\r\nProgPath=%cdrom%\\\r\n"
                     "CMDOW=1\r\nTitle=Office\r\nIncrement=07\r\n\r\n[Settings]\r\nLanguagefile=English\r\n"));
  }

  void nextStartFindsTheWindowWhereItWasLeft() {
    TempDir folder;
    ScriptedDesktop desktop;
    {
      EditorWindows first(EditorEnvironment{folder.path(), desktop, kScreen});
      // The block ends the first run completely before the second start reads the settings it
      // left.
      first.frmMain.resize(650, 250);
      first.frmMain.move(12, 34);
      QTest::keyClicks(first.frmMain.findChild<QLineEdit*>("edTitle"), " 2");
      // No discards the document, yet the settings are still written on closing, so the title
      // typed here is there at the next start.
      desktop.answer({false});
      QVERIFY(first.frmMain.close());
    }
    EditorWindows second(EditorEnvironment{folder.path(), desktop, kScreen});
    QCOMPARE(second.frmMain.pos(), QPoint(12, 34));
    QCOMPARE(second.frmMain.size(), QSize(650, 250));
    QCOMPARE(second.frmMain.findChild<QLineEdit*>("edTitle")->text(), QString("Installing Programs 2"));
  }

  void closeAnsweredNoDiscardsAndCloses() {
    Editor editor;
    editor.clickAdd({"x", "", ""});
    editor.desktop.answer({false});
    QVERIFY(editor.main().close());
    // Any entry will do as proof that the settings were written although the changes were
    // discarded.
    QVERIFY(editor.settingsText().find("Max=0") != std::string::npos);
  }

  // Qt Test finds the data by the name of the test plus "_data", so sharing the rows takes this
  // forwarding function.
  void closeKeepsTheWindowOpenWhenTheSaveDoesNotHappen_data() { newKeepsTheWorkWhenTheSaveDoesNotHappen_data(); }
  void closeKeepsTheWindowOpenWhenTheSaveDoesNotHappen() {
    QFETCH(bool, confirmDialog);
    QFETCH(int, errors);
    Editor editor;
    editor.clickAdd({"x", "", ""});
    editor.desktop.answer({true});
    if (confirmDialog)
      editor.desktop.chooseFiles({FileChoice{editor.folder / "out.cmd", 1}});
    else
      editor.desktop.chooseFiles({std::nullopt});
    QVERIFY(!editor.main().close());
    QCOMPARE(editor.desktop.errors.size(), errors);
    // The settings are written only once it is certain that the window closes, so a stopped close
    // leaves none behind, and no half-written list either.
    QVERIFY(!std::filesystem::exists(editor.folder / "Vantrell.ini"));
    QVERIFY(!std::filesystem::exists(editor.folder / "out.cmd"));
    QCOMPARE(editor.rows(), 1);
  }

  void failedSettingsWriteIsShownAndTheWindowCloses() {
    Editor editor;
    // A folder under the name of the settings file makes writing fail whatever rights the user
    // running the test has.
    std::filesystem::create_directory(editor.folder / "Vantrell.ini");
    QVERIFY(editor.main().close());
    QCOMPARE(editor.desktop.errors,
             QStringList{"Unable to write to " + QString::fromStdString((editor.folder / "Vantrell.ini").string())});
  }

  void restoreReappliesTheStoredPlacement() {
    Editor editor("[FormMain]\r\nWidth=700\r\nHeight=300\r\nPosX=11\r\nPosY=22\r\n");
    // Moved and resized after the start, so the current placement differs from the stored one and
    // the check can tell which of them is applied.
    editor.main().move(200, 200);
    editor.main().resize(600, 250);
    editor.main().setWindowState(Qt::WindowMinimized);
    // Leaving the minimised state is what brings the stored placement back; PosX=11 is again the
    // distance from the top.
    editor.main().setWindowState(Qt::WindowNoState);
    QCOMPARE(editor.main().pos(), QPoint(22, 11));
    QCOMPARE(editor.main().size(), QSize(700, 300));
  }

  void updateDatabaseStartsTheUpdaterBeforeTheSaveQuestion() {
    Editor editor;
    editor.clickAdd({"x", "", ""});
    editor.main().show();
    // Answered no, so the changes are given up and the window closes, leaving the database to the
    // started program.
    editor.desktop.answer({false});
    editor.action("Updatedatabase1")->trigger();
    QCOMPARE(editor.desktop.started.size(), 1u);
    QCOMPARE(editor.desktop.started[0], editor.folder / "Update");
    QCOMPARE(editor.desktop.questions, QStringList{kSaveQuestion});
    QVERIFY(!editor.main().isVisible());
  }

  void errorsEscapingACommandAreShownAndTheProgramGoesOn() {
    Editor editor;
    test::copyPlugins(editor.folder.path(), {"im_throws.dll"});
    editor.desktop.chooseFiles({FileChoice{editor.folder / "doc.cmd", 1}});
    editor.action("Open1")->trigger();
    QCOMPARE(editor.desktop.errors.size(), 1);
    QVERIFY2(editor.desktop.errors[0].contains("cannot read"), qPrintable(editor.desktop.errors[0]));
    // The error ended only the command that raised it: the next one opens its dialog and adds its
    // row as usual.
    editor.clickAdd({"still working", "", ""});
    QCOMPARE(editor.rows(), 1);
  }

  void dialogEnterMovesOnAndEscCancels() {
    Editor editor;
    editor.whileDialogShows([&editor] {
      TfrmAdd& d = editor.add();
      // The dialog's first field gets the focus only once the dialog is active, and each later
      // step asks for the focused widget.
      QVERIFY(QTest::qWaitForWindowActive(&d));
      QCOMPARE(QApplication::focusWidget(), d.findChild<QWidget*>("edDesc"));
      QTest::keyClicks(QApplication::focusWidget(), "Desc");
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QCOMPARE(QApplication::focusWidget(), d.findChild<QWidget*>("edProgFile"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
      QCOMPARE(QApplication::focusWidget(), d.findChild<QComboBox*>("edParam"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QCOMPARE(QApplication::focusWidget(), d.findChild<QWidget*>("bttnAdd"));
      // Three Enters have only moved the focus from field to field up to the Add button, and the
      // dialog is still open.
      QVERIFY(d.isVisible());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    editor.action("Normal2")->trigger();
    // Esc drops what was typed, even with the focus already on the Add button.
    QCOMPARE(editor.rows(), 0);

    editor.whileDialogShows([&editor] {
      QVERIFY(QTest::qWaitForWindowActive(&editor.add()));
      QTest::keyClicks(QApplication::focusWidget(), "Typed");
      for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      // The fourth Enter presses the button that the three before it have reached, which confirms
      // the dialog and adds the row.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    editor.action("Normal2")->trigger();
    QCOMPARE(editor.rows(), 1);
    QCOMPARE(editor.row(0).description, std::string("Typed"));
  }

  void parameterPresetsInOrder() {
    Editor editor;
    auto* presets = editor.add().findChild<QComboBox*>("edParam");
    const QStringList expected = {
        "/silent",          R"(-p\"-s /v\"/qn\"\")", "/qn", "/s", "/silent /noreboot /NO_UI", "/qb-",
        "/verysilent /sp-", "/noqp /autoinstall"};
    QCOMPARE(presets->count(), expected.size());
    for (int i = 0; i < presets->count(); ++i) QCOMPARE(presets->itemText(i), expected[i]);
    // The raw string keeps its backslashes as they stand: nine pairs of characters, 18 in all. The
    // length shows at once when a backslash is lost or doubled.
    QCOMPARE(presets->itemText(1).size(), 18);
    QCOMPARE(editor.add().size(), QSize(377, 125));
  }

  void batchFilesOnTheCommandLineAreReadWhenShown() {
    TempDir files;
    test::writeFile(files / "first.cmd",
                    "cmdow @ /HID\r\nREG ADD %KEY% /V TITLE /D \"First\" /f\r\nREG ADD %KEY%\\005 /VE /D \"A\" /f\r\n"
                    "REG ADD %KEY%\\005 /V 1 /D \"a.exe /s\" /f\r\n");
    // Passed over because of its extension, although its line would be a valid command. The next
    // file shows that .CMD in capitals is accepted.
    test::writeFile(files / "notes.txt", "REG ADD %KEY%\\005 /VE /D \"Never\" /f\r\n");
    test::writeFile(files / "SECOND.CMD",
                    "SET PP=%cdrom%\\Install\\\nREG ADD %KEY% /V TITLE /D \"Second\" /f\nREG ADD %KEY%\\005 /VE /D "
                    "\"B\" /f\n");
    Editor editor("[FormMain]\r\nTitle=Stored\r\n",
                  {(files / "first.cmd").string(), (files / "notes.txt").string(), (files / "SECOND.CMD").string()});
    // Constructing the editor reads none of the files; that waits for the first show.
    QCOMPARE(editor.rows(), 0);
    editor.main().show();
    QCOMPARE(descriptions(editor), QString("A B"));
    // The command "a.exe /s" is split at the space into program and parameters, and the parameters
    // come back with a space behind them.
    QCOMPARE(editor.row(0), (CommandRow{"A", "a.exe", "/s "}));
    // The files are read in the order given, and a later title replaces an earlier one: "Stored",
    // then "First", then "Second". The rows add up instead.
    QCOMPARE(editor.control<QLineEdit>("edTitle")->text(), QString("Second"));
    QCOMPARE(editor.control<QComboBox>("edProgPath")->currentText(), QString("%cdrom%\\Install\\"));
    // The mark comes from the cmdow line of the first file; the second has none and does not clear
    // it.
    QVERIFY(editor.control<QCheckBox>("CheckBox1")->isChecked());
    QVERIFY(!editor.main().unsavedChanges());
    QCOMPARE(editor.list()->model()->rowCount(), 2);
    editor.main().hide();
    editor.main().show();
    // The files belong to the first show only. Read again, they would double the rows to four.
    QCOMPARE(editor.rows(), 2);
  }

  void unreadableBatchFileIsReportedAndTheWindowOpens() {
    TempDir files;
    test::writeFile(files / "good.cmd", "REG ADD %KEY%\\005 /VE /D \"Kept\" /f\r\n");
    test::writeFile(files / "after.cmd", "REG ADD %KEY%\\005 /VE /D \"Not read\" /f\r\n");
    // The missing file stands in the middle. What was read before it stays, and the files after it
    // are not tried, so there is one row and one error.
    Editor editor({}, {(files / "good.cmd").string(), (files / "gone.cmd").string(), (files / "after.cmd").string()});
    editor.main().show();
    QVERIFY(editor.main().isVisible());
    QCOMPARE(descriptions(editor), QString("Kept"));
    QCOMPARE(editor.desktop.errors.size(), 1);
    QVERIFY2(editor.desktop.errors[0].contains("No such file or directory"), qPrintable(editor.desktop.errors[0]));
  }

  void incrementKeepsItsTextUntilStepped() {
    Editor editor("[FormMain]\r\nIncrement=05\r\n");
    auto* increment = editor.control<SpinEdit>("spnIncrement");
    QCOMPARE(increment->text(), QString("05"));
    // Stepping turns the text into a number: "05" loses its zero, and twenty steps up from 5 end
    // at 15 instead of 25.
    increment->stepBy(20);
    QCOMPARE(increment->text(), QString("15"));
    // The increment counts as an unsaved change, so closing asks. After the no, the stepped value
    // is still written to the settings.
    editor.desktop.answer({false});
    QVERIFY(editor.main().close());
    QCOMPARE(editor.desktop.questions, QStringList{kSaveQuestion});
    QVERIFY(editor.settingsText().find("Increment=15\r\n") != std::string::npos);
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
