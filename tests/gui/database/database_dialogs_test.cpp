/*
 * Drives the editor's two program database dialogs through their menu actions, against real
 * database files, and checks the rows added, the records stored, the errors shown and the window
 * positions kept. Both dialogs are modal, so a test first hands its steps to whileShown and then
 * triggers the action; the steps run while the dialog is up, and the checks after the action see
 * the result. RawDatabase works on the same file behind the editor's back, and openHandles tells
 * whether the editor has let go of it.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "core/base/profile_file.h"
#include "core/database/database_connection.h"
#include "core/database/programs_table.h"
#include "gui/common/qt_text.h"
#include "gui/editor/editor_windows.h"
#include "tests/common/program_database.h"
#include "tests/gui/editor/editor_fixture.h"

using namespace vantrell;
using test::Editor;
using test::RawDatabase;

namespace {

// Command 2 is empty and command 3 has two blanks after cmd. The tests use both: an empty command
// must give no row, and the second blank must survive the split into program and parameters.
const ProgramRecord kSevenZip{"7-Zip", "%PP%7z.exe", "/S", false, "regedit /s 7z.reg", "", "cmd  /c del x.lnk"};
const ProgramRecord kVlc{"VLC media player", "%PP%vlc.exe", "/L=1033 /S", true, "", "", ""};

// Stores through the core's own table code, not raw SQL. The file and its Programs table have to
// be there already, which is why makeDatabase creates them first.
void store(const std::filesystem::path& file, const ProgramRecord& program) {
  DatabaseConnection connection(programDatabaseConnectionString(file, AccessMode::ReadWrite));
  connection.open();
  DatabaseTable table(programs::kTable);
  table.open(connection);
  storeProgram(table, program);
}

// Rows are named d1, d2 and so on. They go straight into the document, and the tests count on this
// leaving unsavedChanges false, so that a later true comes from the command under test.
void fill(Editor& editor, int count) {
  for (int i = 1; i <= count; ++i) editor.main().document().append({"d" + std::to_string(i), "p", ""});
}

// How many of this process's open files are the given file.
int openHandles(const std::filesystem::path& file) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    // A descriptor can be gone by the time its link is read, such as the one used for this
    // listing. With an error code the call returns an empty path instead of throwing, and that
    // matches no file.
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path(), ignored) == file) ++count;
  }
  return count;
}

struct DatabaseEditor : Editor {
  explicit DatabaseEditor(std::string_view settingsFile = {}) : Editor(settingsFile) {}

  TfrmFromDatabase& from() { return *windows->frmFromDatabase; }
  TfrmToDatabase& to() { return *windows->frmToDatabase; }
  std::filesystem::path database() { return folder / "Vantrell.mdb"; }
  // Records are stored in the order given, which the tests use to tell stored order from listed
  // order. An empty list leaves a database whose table has no records.
  std::filesystem::path makeDatabase(std::initializer_list<ProgramRecord> programs) {
    test::makeProgramDatabase(folder);
    for (const auto& p : programs) store(database(), p);
    return database();
  }

  template <typename T>
  T* in(QWidget& dialog, const char* name) {
    // Finds a control by its object name and type. It ends the program when there is none, so
    // callers can use the result without a null check.
    T* found = dialog.findChild<T*>(name);
    if (!found) qFatal("no control %s", name);
    return found;
  }
  QStringList names() {
    auto* box = in<QComboBox>(from(), "cmbProgram");
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  }

  // Runs steps once the dialog shows (and, for Add from Database, lists its
  // names); a dialog still open afterwards is cancelled so no test hangs.
  void whileShown(QDialog& dialog, std::function<void()> steps) {
    // Cleared for each showing, so afterwards it tells whether this dialog came up and its steps
    // began. Without it, checks inside steps that never ran would go unnoticed.
    shownSteps = false;
    // The steps are copied, as they run later from the event loop. References they hold to a
    // test's locals stay valid because choose returns only after the dialog has closed.
    Editor::whileShown(dialog, [this, &dialog, steps] {
      // Only this dialog fills its list after it shows. On a timeout the macro returns from the
      // lambda, so the steps are skipped and shownSteps stays false.
      if (&dialog == &from()) QTRY_VERIFY(from().namesListed());
      shownSteps = true;
      steps();
    });
  }
  void choose(const char* menuAction) { action(menuAction)->trigger(); }

  bool shownSteps = false;
};

}  // namespace

class DatabaseDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void fromDatabaseLooksAsSpecified() {
    DatabaseEditor editor;
    TfrmFromDatabase& d = editor.from();
    QCOMPARE(d.objectName(), QString("frmFromDatabase"));
    QCOMPARE(d.windowTitle(), QString("Add from Database"));
    // None of the title bar's buttons may be present; the next check, equal smallest and largest
    // size, means the window cannot be resized.
    QVERIFY(!(d.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint)));
    QCOMPARE(d.minimumSize(), d.maximumSize());
    const QStringList captions = {"Description",     "Program File",    "Parameters",
                                  "Extra Command 1", "Extra Command 2", "Extra Command 3"};
    QStringList seen;
    for (const char* label : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"})
      seen << editor.in<QLabel>(d, label)->text();
    QCOMPARE(seen, captions);
    QVERIFY(editor.in<QComboBox>(d, "cmbProgram")->isEditable());
    QCOMPARE(editor.in<QCheckBox>(d, "cbExtract")->text(), QString("Extract"));
    QCOMPARE(editor.in<QCheckBox>(d, "cbExtract")->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(editor.in<QPushButton>(d, "bttnAdd")->text(), QString("&Add"));
    QCOMPARE(editor.in<QPushButton>(d, "bttnCancel")->text(), QString("&Cancel"));
    auto* help = editor.in<QToolButton>(d, "JvCaptionButton1");
    QCOMPARE(help->text(), QString("?"));
    QVERIFY(help->font().bold());
    QCOMPARE(editor.to().windowTitle(), QString("Add to Database"));
    QVERIFY(editor.in<QLineEdit>(editor.to(), "edProgramName"));

    // Tab walks the rows in order, then Add and Cancel.
    QWidget* w = editor.in<QComboBox>(d, "cmbProgram");
    QStringList order;
    for (int i = 0; i < 9; ++i) {
      order << w->objectName();
      // The focus chain also holds labels and the inner parts of controls. Those that take no Tab
      // focus or have no object name are passed over, which leaves the nine stops a user meets.
      w = w->nextInFocusChain();
      while (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty()) w = w->nextInFocusChain();
    }
    QCOMPARE(order, (QStringList{"cmbProgram", "edProgFile", "edParam", "cbExtract", "edCommand1", "edCommand2",
                                 "edCommand3", "bttnAdd", "bttnCancel"}));
  }

  void menuItemsAndTheAddButtonEntryAreLive() {
    DatabaseEditor editor;
    for (const char* name : {"Fromdatabase1", "Todatabase1", "Database1"}) QVERIFY(editor.action(name)->isEnabled());
  }

  void pickingAProgramAddsItsRows() {
    DatabaseEditor editor;
    editor.makeDatabase({kVlc, kSevenZip});
    fill(editor, 3);
    editor.select(1);
    // Starts at a value no count can have, so the check below fails if the steps never ran.
    int handlesWhileShown = -1;
    editor.whileShown(editor.from(), [&] {
      handlesWhileShown = openHandles(editor.database());
      QCOMPARE(editor.names(), (QStringList{"7-Zip", "VLC media player"}));
      auto* box = editor.in<QComboBox>(editor.from(), "cmbProgram");
      QCOMPARE(box->currentText(), QString());
      box->setCurrentIndex(0);  // picking an entry
      QCOMPARE(editor.in<QLineEdit>(editor.from(), "edProgFile")->text(), QString("%PP%7z.exe"));
      QCOMPARE(editor.in<QLineEdit>(editor.from(), "edCommand3")->text(), QString("cmd  /c del x.lnk"));
      QVERIFY(!editor.in<QCheckBox>(editor.from(), "cbExtract")->isChecked());
      // Changed after the pick, to show that the field's text is what gets added and not the
      // record's stored "/S".
      editor.in<QLineEdit>(editor.from(), "edParam")->setText("/S /D=C:\\7z");
      QTest::mouseClick(editor.in<QPushButton>(editor.from(), "bttnAdd"), Qt::LeftButton);
    });
    editor.choose("Database1");
    QVERIFY(editor.shownSteps);
    // The database is open exactly once while the dialog shows, and closed again when the command
    // returns.
    QCOMPARE(handlesWhileShown, 1);
    QCOMPARE(openHandles(editor.database()), 0);
    QVERIFY(editor.desktop.errors.isEmpty());
    // Three rows were there; the program adds one and its two non-empty commands one each, making
    // six. The program's own row goes in at index 2, ahead of d3, while the commands go to the end
    // of the list.
    QCOMPARE(editor.rows(), 6);
    QCOMPARE(editor.row(2), (CommandRow{"7-Zip", "%PP%7z.exe", "/S /D=C:\\7z"}));
    QCOMPARE(editor.row(3), (CommandRow{"d3", "p", ""}));
    QCOMPARE(editor.row(4), (CommandRow{"*", "regedit", "/s 7z.reg"}));
    // The command is split at its first blank only, so "cmd  /c del x.lnk" gives "cmd" and " /c
    // del x.lnk", with the second blank kept.
    QCOMPARE(editor.row(5), (CommandRow{"*", "cmd", " /c del x.lnk"}));
    QVERIFY(editor.main().unsavedChanges());
  }

  // A text of megabytes (a database made elsewhere) is shown cut, in a
  // read-only field, and added whole.
  void aHugeTextFromTheDatabaseIsShownCutAndAddedWhole() {
    DatabaseEditor editor;
    const std::string huge(2'000'000, 'x');
    // The table is made by hand, and the INSERT leaves out Extract and the three commands, so this
    // also loads a record whose other columns are NULL.
    test::RawDatabase(editor.database())
        .exec(
            "CREATE TABLE Programs (ProgID INTEGER PRIMARY KEY, ProgramName TEXT, Executable TEXT, Parameters TEXT, "
            "Extract INTEGER, Command1 TEXT, Command2 TEXT, Command3 TEXT);"
            "INSERT INTO Programs (ProgramName, Executable, Parameters) VALUES ('VLC', 'vlc.exe', '" +
            huge + "')");
    editor.whileShown(editor.from(), [&] {
      QCOMPARE(editor.names(), QStringList{"VLC"});
      editor.in<QComboBox>(editor.from(), "cmbProgram")->setCurrentIndex(0);
      auto* parameters = editor.in<QLineEdit>(editor.from(), "edParam");
      QVERIFY(parameters->isReadOnly());
      QVERIFY(parameters->text().size() < 5'000);
      QTest::mouseClick(editor.in<QPushButton>(editor.from(), "bttnAdd"), Qt::LeftButton);
    });
    editor.choose("Database1");
    QVERIFY(editor.desktop.errors.isEmpty());
    // The field held fewer than 5,000 characters, yet the row has all 2,000,000, so the added text
    // cannot have come from the field.
    QCOMPARE(editor.row(0), (CommandRow{"VLC", "vlc.exe", huge}));
  }

  void typedNamesFillTheFieldsOnlyOnAWholeMatch() {
    DatabaseEditor editor;
    // The two records named 7-Zip are stored first and last. The list sorts by name and keeps
    // equal names in stored order, so index 0 is the first one and index 1 is second.exe.
    editor.makeDatabase({kSevenZip, kVlc, ProgramRecord{"7-Zip", "second.exe", "/2", true, "", "", ""}});
    editor.whileShown(editor.from(), [&] {
      QCOMPARE(editor.names(), (QStringList{"7-Zip", "7-Zip", "VLC media player"}));
      auto* edit = editor.in<QComboBox>(editor.from(), "cmbProgram")->lineEdit();
      QTest::keyClicks(edit, "7-Zip");  // a typed name that repeats gives its first program
      QCOMPARE(editor.in<QLineEdit>(editor.from(), "edProgFile")->text(), QString("%PP%7z.exe"));
      edit->clear();
      QTest::keyClicks(edit, "VLC media player");
      QCOMPARE(editor.in<QLineEdit>(editor.from(), "edProgFile")->text(), QString("%PP%vlc.exe"));
      QVERIFY(editor.in<QCheckBox>(editor.from(), "cbExtract")->isChecked());
      QTest::keyClicks(edit, "s");  // "VLC media players" matches nothing: the fields stay
      QCOMPARE(editor.in<QLineEdit>(editor.from(), "edProgFile")->text(), QString("%PP%vlc.exe"));
      editor.in<QComboBox>(editor.from(), "cmbProgram")->setCurrentIndex(1);  // the second "7-Zip"
      QCOMPARE(editor.in<QLineEdit>(editor.from(), "edProgFile")->text(), QString("second.exe"));
      // The box's text stays "7-Zip" while the index goes from 1 to 0, so the fields must follow
      // the chosen entry; watching for a changed text would miss this pick.
      editor.in<QComboBox>(editor.from(), "cmbProgram")->setCurrentIndex(0);  // the first, of the same text
      QCOMPARE(editor.in<QLineEdit>(editor.from(), "edProgFile")->text(), QString("%PP%7z.exe"));
      // "Mine" matches no record, so the fields keep what the last pick gave them, and the row is
      // added under the typed name with 7-Zip's program and commands.
      edit->setText("Mine");
      editor.from().accept();
    });
    editor.choose("Fromdatabase1");
    QCOMPARE(editor.rows(), 3);
    QCOMPARE(editor.row(0), (CommandRow{"Mine", "%PP%7z.exe", "/S"}));
    QCOMPARE(editor.row(2), (CommandRow{"*", "cmd", " /c del x.lnk"}));

    // The fields keep their contents; only the name box is emptied.
    editor.whileShown(editor.from(), [&] {
      QCOMPARE(editor.in<QComboBox>(editor.from(), "cmbProgram")->currentText(), QString());
      QCOMPARE(editor.in<QLineEdit>(editor.from(), "edProgFile")->text(), QString("%PP%7z.exe"));
      editor.from().accept();
    });
    editor.choose("Database1");
    QCOMPARE(editor.rows(), 6);
    // The emptied name box is no obstacle to adding: the row gets an empty name and the fields
    // left from the previous use.
    QCOMPARE(editor.row(3), (CommandRow{"", "%PP%7z.exe", "/S"}));
  }

  // Each entry of a repeated name stands for its own record, whichever
  // columns the table's key is and whatever its first column holds; the
  // name is typed first, so picking the entry keeps the box's text.
  void eachEntryOfARepeatedNameAddsItsOwnRecord_data() {
    const QString columns =
        "ProgramName TEXT, Executable TEXT, Parameters TEXT, Extract INTEGER, Command1 TEXT, Command2 TEXT, "
        "Command3 TEXT";
    QTest::addColumn<QString>("table");  // empty: the shipped definition
    QTest::addColumn<QString>("key");    // ProgID of every record
    QTest::addColumn<QString>("name");   // as stored
    QTest::addColumn<QString>("listed");
    const auto row = [](const char* label, const QString& table, const char* key, const char* name,
                        const QString& listed) { QTest::newRow(label) << table << key << name << listed; };
    row("shipped table", {}, "NULL", "'Same'", "Same");
    // The stored name ends in the single byte E9, which is not valid UTF-8 by itself; the list
    // must show it as the same letter that UTF-8 writes as C3 A9.
    row("name in the Windows code page", {}, "NULL", "CAST(x'436166E9' AS TEXT)", QString::fromUtf8("Caf\xC3\xA9"));
    row("no key, ProgID repeating", "CREATE TABLE Programs (ProgID, " + columns + ")", "7", "'Same'", "Same");
    // A WITHOUT ROWID table has no hidden row number to find a record by, and ProgID is 7
    // throughout, so only the real key, here Executable, tells the records apart.
    row("no row numbers, keyed by another column",
        "CREATE TABLE Programs (ProgID, " + columns + ", PRIMARY KEY (Executable)) WITHOUT ROWID", "7", "'Same'",
        "Same");
    // ProgID alone repeats, so the pair is unique only through Parameters, which are /1, /S and /2
    // in the three records.
    row("no row numbers, keyed by two columns",
        "CREATE TABLE Programs (ProgID, " + columns + ", PRIMARY KEY (ProgID, Parameters)) WITHOUT ROWID", "7",
        "'Same'", "Same");
  }

  void eachEntryOfARepeatedNameAddsItsOwnRecord() {
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, listed);
    DatabaseEditor editor;
    if (table.isEmpty())
      test::makeProgramDatabase(editor.folder);
    else
      RawDatabase(editor.database()).exec(fromQt(table));
    const QString insert =
        "INSERT INTO Programs (ProgID, ProgramName, Executable, Parameters, Extract, Command1, Command2, Command3) "
        "VALUES (" +
        key + ", ";
    // VLC is stored between the two records of the same name, and those two differ in program,
    // parameters and command, so a mix-up shows in the added rows.
    RawDatabase(editor.database())
        .exec(fromQt(insert + name + ", 'a-first.exe', '/1', 0, 'setup.exe /x', '', '');" + insert +
                     "'VLC', 'vlc.exe', '/S', 1, '', '', '');" + insert + name +
                     ", 'b-second.exe', '/2', 0, '', 'reg import b.reg', '')"));
    for (int entry : {0, 1}) {
      editor.whileShown(editor.from(), [&] {
        const int first = editor.names().indexOf(listed);
        QCOMPARE(editor.names().lastIndexOf(listed), first + 1);
        auto* box = editor.in<QComboBox>(editor.from(), "cmbProgram");
        // Setting the text first already matches the first record of that name. For entry 1 the
        // pick must then replace it with the second, although the box's text does not change.
        box->lineEdit()->setText(listed);
        box->setCurrentIndex(first + entry);
        QTest::mouseClick(editor.in<QPushButton>(editor.from(), "bttnAdd"), Qt::LeftButton);
      });
      editor.choose("Database1");
      QVERIFY(editor.shownSteps);
    }
    QVERIFY(editor.desktop.errors.isEmpty());
    // Each of the two rounds adds a program row and one command row, which makes four.
    QCOMPARE(editor.rows(), 4);
    QCOMPARE(editor.row(0), (CommandRow{fromQt(listed), "a-first.exe", "/1"}));
    QCOMPARE(editor.row(1), (CommandRow{"*", "setup.exe", "/x"}));
    QCOMPARE(editor.row(2), (CommandRow{fromQt(listed), "b-second.exe", "/2"}));
    QCOMPARE(editor.row(3), (CommandRow{"*", "reg", "import b.reg"}));
  }

  void cancelAndEscapeAddNothing() {
    DatabaseEditor editor;
    editor.makeDatabase({kSevenZip});
    for (bool escape : {false, true}) {
      editor.whileShown(editor.from(), [&] {
        editor.in<QComboBox>(editor.from(), "cmbProgram")->setCurrentIndex(0);
        if (escape)
          QTest::keyClick(&editor.from(), Qt::Key_Escape);
        else
          editor.in<QPushButton>(editor.from(), "bttnCancel")->click();
        // Checked inside the steps, because whileShown cancels a dialog that is still open
        // afterwards and would hide a button or key that did nothing.
        QVERIFY(!editor.from().isVisible());
      });
      editor.choose("Database1");
      QVERIFY(editor.shownSteps);
    }
    QCOMPARE(editor.rows(), 0);
    QVERIFY(!editor.main().unsavedChanges());
    QCOMPARE(openHandles(editor.database()), 0);
  }

  void aMissingDatabaseOrTableShowsTheErrorAndNoDialog() {
    DatabaseEditor editor;
    fill(editor, 2);
    int shown = 0;
    const auto refuseToShow = [&] {
      // If the dialog does show, this counts it and closes it, so a wrong showing fails the test
      // instead of blocking it. It has to be queued anew before each command.
      QTimer::singleShot(0, &editor.from(), [&] {
        if (!editor.from().isVisible()) return;
        ++shown;
        editor.from().reject();
      });
    };
    refuseToShow();
    editor.choose("Database1");
    QCOMPARE(editor.desktop.errors.size(), 1);
    QVERIFY(editor.desktop.errors[0].contains(toQt(editor.database().string())));
    // Trying to open a missing database must not leave a new file behind.
    QVERIFY(!std::filesystem::exists(editor.database()));

    RawDatabase(editor.database()).exec("CREATE TABLE Other (x)");
    refuseToShow();
    editor.choose("Database1");
    QCOMPARE(editor.desktop.errors.size(), 2);
    QVERIFY(editor.desktop.errors[1].contains("no such table: Programs"));
    // A command that shows no dialog may return without running the event loop. This lets the
    // queued timers run before their count is checked and while the locals they refer to still
    // exist.
    QCoreApplication::processEvents();
    QCOMPARE(shown, 0);
    QCOMPARE(openHandles(editor.database()), 0);
    QCOMPARE(editor.rows(), 2);
    QVERIFY(!editor.main().unsavedChanges());
  }

  void theBoxTakesTypingWhileALongListFills() {
    DatabaseEditor editor;
    editor.makeDatabase({});
    RawDatabase(editor.database())
        .exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
            "INSERT INTO Programs (ProgramName, Executable) SELECT 'Program ' || i, 'p' || i || '.exe' FROM n");
    bool typedWhileFilling = false;
    int listed = 0;
    QString textWhenListed;
    // However fast this machine reads them, the names come in many slices.
    editor.from().setLongestWait(std::chrono::milliseconds(0));
    QTimer::singleShot(0, &editor.from(), [&] {
      // Queued behind the dialog's own start of the list, so it runs while the list fills.
      QTimer::singleShot(0, &editor.from(), [&] {
        // Noted before typing, since typing proves something only if the list is still incomplete
        // at this moment. The typed name must find its record even so.
        typedWhileFilling = !editor.from().namesListed();
        QTest::keyClicks(editor.in<QComboBox>(editor.from(), "cmbProgram")->lineEdit(), "Program 42");
        QCOMPARE(editor.in<QLineEdit>(editor.from(), "edProgFile")->text(), QString("p42.exe"));
      });
    });
    // The lambda refers to locals of this test and would accept the dialog each time the signal
    // comes, so it is disconnected as soon as the command returns.
    const auto connection = connect(&editor.from(), &TfrmFromDatabase::namesFilled, this, [&] {
      listed = editor.in<QComboBox>(editor.from(), "cmbProgram")->count();
      textWhenListed = editor.in<QComboBox>(editor.from(), "cmbProgram")->currentText();
      editor.from().accept();
    });
    // A way out after 30 seconds if the list never finishes: the dialog is rejected and the checks
    // below fail. With the dialog as its context, the timer does nothing once that is gone.
    QTimer::singleShot(30000, &editor.from(), [&] { editor.from().reject(); });
    editor.choose("Database1");
    disconnect(connection);
    QVERIFY(typedWhileFilling);
    QCOMPARE(listed, 60000);
    // Filling the list must not overwrite what the user has typed in the meantime.
    QCOMPARE(textWhenListed, QString("Program 42"));
    QCOMPARE(editor.rows(), 1);
    QCOMPARE(editor.row(0), (CommandRow{"Program 42", "p42.exe", ""}));
  }

  void bothDialogsKeepTheirPlace() {
    // PosX holds the distance from the top and PosY the one from the left, so these settings put
    // the window at (300, 100). Moving it to (50, 60) must then store PosX=60 and PosY=50.
    // Swapping them would misplace windows from existing settings files.
    DatabaseEditor editor("[FormFromDatabase]\nPosX=100\nPosY=300\n");
    editor.makeDatabase({kSevenZip});
    QPoint seen;
    editor.whileShown(editor.from(), [&] {
      seen = editor.from().pos();
      editor.from().move(50, 60);
    });
    editor.choose("Database1");
    QCOMPARE(seen, QPoint(300, 100));
    const ProfileSnapshot settings(editor.settingsText());
    QCOMPARE(settings.readInteger("FormFromDatabase", "PosX", -1), 60);
    QCOMPARE(settings.readInteger("FormFromDatabase", "PosY", -1), 50);
    editor.whileShown(editor.from(), [&] { seen = editor.from().pos(); });
    editor.choose("Database1");
    QCOMPARE(seen, QPoint(50, 60));

    // Add to Database: the defaults centre it on the screen.
    editor.whileShown(editor.to(), [&] { seen = editor.to().pos(); });
    editor.choose("Todatabase1");
    QCOMPARE(seen, QPoint(test::kScreen.width / 2 - 191, test::kScreen.height / 2 - 119));
    QCOMPARE(ProfileSnapshot(editor.settingsText()).readInteger("FormToDatabase", "PosX", -1), seen.y());
  }

  void helpButtonsOpenTheHelpFile() {
    DatabaseEditor editor;
    editor.makeDatabase({});
    test::writeFile(editor.folder / "Vantrell.chm", "guide");
    // Registers a viewer for the kind with the scripted desktop, which otherwise answers that
    // there is none; the file to open is written just above.
    editor.desktop.viewers.insert(".chm");
    for (QDialog* dialog : {static_cast<QDialog*>(&editor.from()), static_cast<QDialog*>(&editor.to())}) {
      // The steps click only the help button and leave the dialog open, so whileShown cancels it.
      // Two dialogs therefore give two opened files and add no rows.
      editor.whileShown(*dialog, [&] { editor.in<QToolButton>(*dialog, "JvCaptionButton1")->click(); });
      editor.choose(dialog == &editor.to() ? "Todatabase1" : "Database1");
    }
    QCOMPARE(editor.desktop.opened,
             (std::vector<std::filesystem::path>{editor.folder / "Vantrell.chm", editor.folder / "Vantrell.chm"}));
  }

  void addToDatabaseStoresAProgramThatIsListedNextTime() {
    DatabaseEditor editor;
    editor.makeDatabase({kSevenZip});
    fill(editor, 1);
    const QString sixty(60, 'f');
    editor.whileShown(editor.to(), [&] {
      QTest::keyClicks(editor.in<QLineEdit>(editor.to(), "edProgramName"), "7-Zip");
      editor.in<QLineEdit>(editor.to(), "edProgFile")->setText(sixty);
      editor.in<QLineEdit>(editor.to(), "edParam")->setText("/S");
      editor.in<QCheckBox>(editor.to(), "cbExtract")->setChecked(true);
      editor.in<QLineEdit>(editor.to(), "edCommand2")->setText("regedit /s x.reg");
      QTest::mouseClick(editor.in<QPushButton>(editor.to(), "bttnAdd"), Qt::LeftButton);
    });
    editor.choose("Todatabase1");
    QVERIFY(editor.desktop.errors.isEmpty());
    QCOMPARE(openHandles(editor.database()), 0);
    RawDatabase raw(editor.database());
    QCOMPARE(raw.count(), 2);
    // The field takes all 60 characters, but only the first 50 reach the database.
    QCOMPARE(toQt(raw.value("SELECT Executable FROM Programs WHERE ProgID = 2")), QString(50, 'f'));
    // Joining with || gives NULL if any part is NULL, so this result also shows that the unused
    // Command1 was stored as an empty text.
    QCOMPARE(raw.value("SELECT Extract || Command1 || '|' || Command2 FROM Programs WHERE ProgID = 2"),
             "1|regedit /s x.reg");
    QCOMPARE(editor.rows(), 1);
    QVERIFY(!editor.main().unsavedChanges());

    // The next use starts with what was stored; the new record is listed.
    editor.whileShown(editor.to(), [&] {
      QCOMPARE(editor.in<QLineEdit>(editor.to(), "edProgramName")->text(), QString("7-Zip"));
      // The field still holds all 60 characters, not the 50 that were stored.
      QCOMPARE(editor.in<QLineEdit>(editor.to(), "edProgFile")->text(), sixty);
    });
    editor.choose("Todatabase1");
    // Adding a program whose name is already there makes a second record and does not replace the
    // first.
    editor.whileShown(editor.from(), [&] { QCOMPARE(editor.names(), (QStringList{"7-Zip", "7-Zip"})); });
    editor.choose("Database1");
  }

  void cancellingAddToDatabaseOpensNothing() {
    DatabaseEditor editor;  // no database at all: Cancel must not notice
    for (bool escape : {false, true}) {
      editor.whileShown(editor.to(), [&] {
        editor.in<QLineEdit>(editor.to(), "edProgramName")->setText("x");
        if (escape)
          QTest::keyClick(&editor.to(), Qt::Key_Escape);
        else
          editor.in<QPushButton>(editor.to(), "bttnCancel")->click();
      });
      editor.choose("Todatabase1");
    }
    QVERIFY(editor.desktop.errors.isEmpty());
    QVERIFY(!std::filesystem::exists(editor.database()));
  }

  void addToDatabaseReportsWhatTheDatabaseRefuses() {
    DatabaseEditor editor;
    // Accepted with no database file present: the error must name the path, and the attempt must
    // not create the file.
    editor.whileShown(editor.to(), [&] { editor.to().accept(); });
    editor.choose("Todatabase1");
    QCOMPARE(editor.desktop.errors.size(), 1);
    QVERIFY(editor.desktop.errors[0].contains(toQt(editor.database().string())));
    QVERIFY(!std::filesystem::exists(editor.database()));

    editor.makeDatabase({kVlc});
    {
      // BEGIN IMMEDIATE takes SQLite's write lock at once, and the block keeps it held until the
      // dialog's attempt is over. The record that was refused must not turn up later, so the count
      // below stays at one.
      test::LockHolder other(editor.database(), "BEGIN IMMEDIATE");
      editor.whileShown(editor.to(), [&] { editor.to().accept(); });
      editor.choose("Todatabase1");
    }
    QCOMPARE(editor.desktop.errors.size(), 2);
    QVERIFY(editor.desktop.errors[1].contains("Another program is using the database"));
    QCOMPARE(RawDatabase(editor.database()).count(), 1);
    QCOMPARE(openHandles(editor.database()), 0);
  }
};

QTEST_MAIN(DatabaseDialogsTest)
#include "database_dialogs_test.moc"
