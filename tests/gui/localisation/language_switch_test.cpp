// Choosing a language from the Language menu translates every window, the
// messages and dialogs made afterwards, and is remembered at close.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

#include <memory>

#include "gui/common/qt_text.h"
#include "gui/editor/command_list_view.h"
#include "gui/editor/editor_windows.h"
#include "tests/common/program_database.h"
#include "tests/common/program_folder.h"
#include "tests/common/temp_dir.h"
#include "tests/gui/common/modal_dialog.h"
#include "tests/gui/common/scripted_desktop.h"

namespace vantrell {
namespace {

// The tests drive whole editor runs and read what a person would see. A Run fills a folder with
// language files and settings, then builds the windows over it; tests trigger menu actions and
// compare widget texts. The ScriptedDesktop stands in for message boxes and file dialogs: answers
// and failures are set on it before a command, questions and errors read from it afterwards. The
// folder belongs to the test and outlives the Run, so a second Run shows what the first stored.
// Two table-driven tests pair a language with a Situation that provokes an error.
constexpr settings::ScreenSize kScreen{1280, 800};

// One editor run over a program folder holding the given language files
// (copied from the shipped ones, or written) and settings, started with the
// given command-line arguments.
struct Run {
  // Language files and settings are put in place before the windows are built, so the editor
  // starts with them. The folder comes from the caller, who may already have written more files
  // into it.
  Run(test::TempDir& folder, std::initializer_list<const char*> shipped, std::string_view settingsFile = {},
      std::vector<std::string> arguments = {}) {
    for (const char* name : shipped)
      std::filesystem::copy_file(std::filesystem::path(VANTRELL_PROGRAM_DIR) / name, folder / name,
                                 std::filesystem::copy_options::overwrite_existing);
    // With no settings given, a Vantrell.ini already in the folder stays. That is how a second Run
    // picks up the language the first one stored at close.
    if (!settingsFile.empty()) test::writeFile(folder / "Vantrell.ini", settingsFile);
    windows = std::make_unique<EditorWindows>(EditorEnvironment{folder.path(), desktop, kScreen, std::move(arguments)});
  }

  TfrmMain& main() { return windows->frmMain; }
  // The Language menu is taken by its position, third in the bar, because titles change with the
  // language.
  QList<QAction*> languageItems() { return main().menuBar()->actions().at(2)->menu()->actions(); }
  // The caption has to match exactly. A missing item ends the whole test program through qFatal(),
  // as there is no action to hand back.
  QAction* item(const QString& caption) {
    for (QAction* a : languageItems())
      if (a->text() == caption) return a;
    qFatal("no language item %s", qPrintable(caption));
  }
  // Sorted, so that a comparison does not depend on the order of the items in the menu.
  QStringList captions() {
    QStringList all;
    for (QAction* a : languageItems()) all << a->text();
    all.sort();
    return all;
  }
  QString checked() {
    for (QAction* a : languageItems())
      if (a->isChecked()) return a->text();
    return "(none)";
  }
  template <typename T>
  T* find(QWidget* window, const char* name) {
    // findChild() searches all levels below the window and returns null if type or name does not
    // match; qFatal() then names the culprit instead of letting a test dereference null.
    T* found = window->findChild<T*>(name);
    if (!found) qFatal("no %s", name);
    return found;
  }
  QString column(int c) {
    return find<CommandListView>(&main(), "lvProg")->model()->headerData(c, Qt::Horizontal).toString();
  }

  // Declared before windows, so it is destroyed after them. Tests change its settings after the
  // windows are built and read its lists after a command, so the windows have to work with this
  // very object.
  test::ScriptedDesktop desktop;
  std::unique_ptr<EditorWindows> windows;
};

// A run over `folder` in `language`, from its shipped file or from one
// holding `written`, with English beside it.
std::unique_ptr<Run> runIn(test::TempDir& folder, const QString& language, const QString& written = {},
                           std::vector<std::string> arguments = {}) {
  // The folder must not hold this file yet: copy_file() without an overwrite option throws if the
  // target exists.
  const std::string file = language.toStdString() + ".lng";
  // Empty text stands for the shipped file, so an empty language file cannot be asked for this
  // way.
  if (written.isEmpty())
    std::filesystem::copy_file(std::filesystem::path(VANTRELL_PROGRAM_DIR) / file, folder / file);
  else
    test::writeFile(folder / file, written.toStdString());
  // The Run copies English.lng itself. The language is chosen through the settings file, not the
  // menu, so the windows come up in it.
  return std::make_unique<Run>(folder, std::initializer_list<const char*>{"English.lng"},
                               "[Settings]\r\nLanguagefile=" + language.toStdString() + "\r\n", std::move(arguments));
}

// What leads to one error: the folder made ready, then a command given.
using Situation = std::function<void(Run&, const test::TempDir&)>;

void helpContents(Run& run) { run.main().findChild<QAction*>("Contents1")->trigger(); }

// The HTML guide exists but opening it fails, which leads to the message that no program could
// show it. openFails has to be set before the command is given.
void guideNothingCanShow(Run& run, const test::TempDir& folder) {
  std::filesystem::create_directory(folder / "help");
  test::writeFile(folder / "help" / "index.html", "guide");
  run.desktop.openFails = true;
  helpContents(run);
}

void guideNothingCanShowFromTheDatabaseDialog(Run& run, const test::TempDir& folder) {
  std::filesystem::create_directory(folder / "help");
  test::writeFile(folder / "help" / "index.html", "guide");
  // A database error would add a second entry to the desktop's errors, where the test expects
  // exactly one, so a program database is made first.
  test::makeProgramDatabase(folder);
  run.desktop.openFails = true;
  // Arranged before the trigger, because a modal dialog holds up the command until it is closed.
  // The callback clicks the caption button that asks for help, then closes the dialog so that the
  // command can return.
  test::whenModalDialogShows([](QWidget* dialog) {
    QTest::mouseClick(dialog->findChild<QToolButton*>("JvCaptionButton1"), Qt::LeftButton);
    dialog->close();
  });
  run.main().findChild<QAction*>("Fromdatabase1")->trigger();
}

// Neither guide exists, but .chm has a viewer, so the message reports both files as absent.
// Without the viewer the same empty folder gives the other wording, as in noHtmlGuideNorViewer().
void noGuideAtAll(Run& run, const test::TempDir&) {
  run.desktop.viewers.insert(".chm");
  helpContents(run);
}

void noHtmlGuideNorViewer(Run& run, const test::TempDir&) { helpContents(run); }

// With startForReal the desktop really tries to start the program. The folder holds no Update, so
// the reason given is that the file does not exist.
void noUpdater(Run& run, const test::TempDir&) {
  run.desktop.startForReal = true;
  run.main().findChild<QAction*>("Updatedatabase1")->trigger();
}

// File › Open, its dialog cancelled: the plug-ins left out are reported first.
void openCancelled(Run& run) { run.main().findChild<QAction*>("Open1")->trigger(); }

// Keeps the first 8192 bytes of a working plug-in. The expected messages quote that number, so the
// two have to change together.
void aPluginCutShort(Run& run, const test::TempDir& folder) {
  test::writeFile(folder / "im_cut.dll",
                  test::readFile(std::filesystem::path(VANTRELL_TEST_PLUGIN_DIR) / "im_alpha.dll").substr(0, 8192));
  openCancelled(run);
}

void aPipeNamedLikeAPlugin(Run& run, const test::TempDir& folder) {
  // Opening a pipe for reading blocks while nobody writes to it, so the program has to report it
  // as no regular file rather than wait. A failed QCOMPARE here leaves this function alone; the
  // test that called it goes on, already marked as failed.
  QCOMPARE(::mkfifo((folder / "im_pipe.dll").c_str(), 0644), 0);
  openCancelled(run);
}

// This plug-in's fault shows while its filter is being registered, so no file has to be chosen,
// unlike in openingThrough().
void aFilterOfNegativeLength(Run& run, const test::TempDir& folder) {
  test::copyPlugins(folder.path(), {"im_negative_filter.dll"});
  openCancelled(run);
}

// A situation in which File › Open reads a.neg through this test plug-in alone.
Situation openingThrough(const char* plugin) {
  // The lambda keeps the pointer, not a copy of the name. The callers pass string literals, which
  // live as long as the program.
  return [plugin](Run& run, const test::TempDir& folder) {
    test::copyPlugins(folder.path(), {plugin});
    // The choice is queued before Open is triggered, as the command asks for it at once. a.neg is
    // not created; the plug-in's answer is what matters.
    run.desktop.chooseFiles({FileChoice{folder / "a.neg", 1}});
    run.main().findChild<QAction*>("Open1")->trigger();
  };
}

void aDatabaseThatIsAFolder(Run& run, const test::TempDir& folder) {
  std::filesystem::create_directory(folder / "Vantrell.mdb");
  run.main().findChild<QAction*>("Database1")->trigger();
}

void savingOverAReadOnlyFile(Run& run, const test::TempDir& folder) {
  test::copyPlugins(folder.path(), {"ex_cmd.dll"});
  test::writeFile(folder / "saved.cmd", "kept");
  // The file is written first and made read-only afterwards, since the mode would stand in the way
  // of writing it.
  std::filesystem::permissions(folder / "saved.cmd", std::filesystem::perms(0444));
  run.desktop.chooseFiles({FileChoice{folder / "saved.cmd", 1}});
  run.main().findChild<QAction*>("Save1")->trigger();
}

// The run is started with the batch file %1/a.cmd, read when its window shows.
void aBatchFileArgumentThatIsAFolder(Run& run, const test::TempDir& folder) {
  std::filesystem::create_directory(folder / "a.cmd");
  // The other situations do not show the main window, so the batch file argument given to each run
  // stays unread there and adds no error of its own.
  run.main().show();
}

}  // namespace
}  // namespace vantrell

// Lets a Situation be a column of test data for addColumn() and QFETCH. The macro has to stand
// outside any namespace and before its type is used that way.
Q_DECLARE_METATYPE(vantrell::Situation)

namespace vantrell {

class LanguageSwitchTest : public QObject {
  Q_OBJECT
 private slots:
  void choosingALanguageTranslatesEveryWindowAndIsStoredAtClose() {
    test::TempDir folder;
    {
      // This run sits in a block of its own, so the first editor is gone before the second starts
      // over the same folder. No settings are given, and English is then the checked language.
      Run run(folder, {"English.lng", "Deutsch.lng"});
      QCOMPARE(run.captions(), (QStringList{"Deutsch", "English"}));
      QCOMPARE(run.checked(), QString("English"));
      // The main window and the About box are on screen during the change, while frmAdd and
      // frmToDatabase stay hidden; the checks below cover both cases.
      run.main().show();
      run.windows->AboutBox->show();
      QCOMPARE(run.main().findChild<QMenu*>("File1")->title(), QString("&File"));

      run.item("Deutsch")->trigger();

      QCOMPARE(run.checked(), QString("Deutsch"));
      QCOMPARE(run.main().findChild<QMenu*>("File1")->title(), QString("&Datei"));
      QCOMPARE(run.find<QToolButton>(&run.main(), "bttnAdd")->text(), QString("&Neu"));
      QCOMPARE(run.find<QPushButton>(&run.main(), "bttnDelete")->text(), QString("&Löschen"));
      QCOMPARE(run.find<QLabel>(&run.main(), "Label2")->text(), QString("Programmpfad:"));
      QCOMPARE(run.find<QCheckBox>(&run.main(), "CheckBox1")->text(), QString("CMDOW verwenden"));
      QCOMPARE(run.column(0), QString("Beschreibung"));
      QCOMPARE(run.windows->AboutBox->findChild<QLabel*>("lblTranslator")->text(),
               QString("Deutsche Übersetzung: das Vantrell-Team"));
      QCOMPARE(run.windows->frmAdd->findChild<QLabel*>("Label2")->text(), QString("Programmdatei"));
      QCOMPARE(run.windows->frmToDatabase->windowTitle(), QString("Zur Datenbank hinzufügen"));

      // Messages follow the language.
      run.main().document().add(std::nullopt, CommandRow{"d", "p", "x"});
      run.find<CommandListView>(&run.main(), "lvProg")->selectRow(0);
      // The answer is queued before the command asks. No keeps the row, as just the wording of the
      // question matters here.
      run.desktop.answer({false});
      run.main().findChild<QAction*>("actDelete")->trigger();
      QCOMPARE(run.desktop.questions.value(0), QString("Möchten Sie diesen Befehl wirklich löschen?"));

      // A dialog built after the change comes up translated.
      auto* later = new TfrmAdd(&run.main());
      // This dialog did not exist when Deutsch was chosen, so the change itself could not reach
      // it.
      run.main().translateDialog(later);
      QCOMPARE(later->findChild<QLabel*>("Label1")->text(), QString("Beschreibung"));
      QCOMPARE(later->windowTitle(), QString("Befehl hinzufügen"));

      // Clears what the added row may have left unsaved, so that close() has nothing to ask about
      // and goes on to store the settings.
      run.main().document().setUnsavedChanges(false);
      run.main().close();
      // Read while the run still exists, which shows that close() writes the choice and not the
      // destructor.
      QVERIFY(test::readFile(folder / "Vantrell.ini").find("Languagefile=Deutsch") != std::string::npos);
    }
    // Ships no files and gives no settings: both come from what the first run left in the folder.
    Run next(folder, {});
    QCOMPARE(next.checked(), QString("Deutsch"));
    QCOMPARE(next.main().findChild<QMenu*>("File1")->title(), QString("&Datei"));
    QCOMPARE(next.column(2), QString("Parameter"));
  }

  void backToEnglishRestoresEveryText() {
    test::TempDir folder;
    Run run(folder, {"English.lng", "Deutsch.lng", "Nederlands.lng"}, "[Settings]\r\nLanguagefile=NEDERLANDS\r\n");
    QCOMPARE(run.checked(), QString("Nederlands"));  // letter case of A to Z ignored
    QCOMPARE(run.main().findChild<QMenu*>("File1")->title(), QString("&Bestand"));
    // The run began in Dutch, so the English texts have to be put in place by this change; there
    // was no English display to fall back to.
    run.item("English")->trigger();
    QCOMPARE(run.main().findChild<QMenu*>("File1")->title(), QString("&File"));
    QCOMPARE(run.column(1), QString("Program File"));
    QCOMPARE(run.windows->frmAdd->findChild<QPushButton*>("Button1")->text(), QString("&Cancel"));
    // In English this label is empty, so the translator's line of another language must not
    // linger.
    QCOMPARE(run.windows->AboutBox->findChild<QLabel*>("lblTranslator")->text(), QString());
  }

  // A settings file written in the Windows code page names "Français" in
  // one byte per letter; the choice is still the file of that name.
  void aStoredChoiceInTheWindowsCodePageIsHonouredAndKept() {
    test::TempDir folder;
    // The literal is split because a hex escape takes in as many hex digits as follow: the a of
    // "ais" would become part of \xA7.
    const char* const french =
        "Fran\xC3\xA7"
        "ais.lng";
    {
      Run run(folder, {"English.lng", french},
              "[Settings]\r\nLanguagefile=FRAN\xE7"
              "AIS\r\n");
      QCOMPARE(run.checked(), QString::fromUtf8("Fran\xC3\xA7"
                                                "ais"));
      QCOMPARE(run.main().findChild<QMenu*>("File1")->title(), QString("&Fichier"));
      run.main().close();
    }
    // The first run stored the choice again at close. Starting from that file checks that the
    // stored name still leads to the French file.
    Run next(folder, {});
    QCOMPARE(next.main().findChild<QMenu*>("File1")->title(), QString("&Fichier"));
  }

  void oddFileNamesGiveItemsThatChangeNothing() {
    test::TempDir folder;
    test::writeFile(folder / ".lng", "[TfrmMain]\nFile1.Caption='empty name'\n");
    test::writeFile(folder / "R&D.lng", "[TfrmMain]\nFile1.Caption='R and D'\n");
    test::writeFile(folder / "Deutsch.lngx", "[TfrmMain]\nFile1.Caption='x'\n");
    Run run(folder, {"English.lng"}, "[Settings]\r\nLanguagefile=english\r\n");
    // A file named just .lng gives an item with an empty caption, R&D keeps its ampersand, and
    // Deutsch.lngx gives no item because its extension differs.
    QCOMPARE(run.captions(), (QStringList{"", "English", "R&D"}));
    QCOMPARE(run.checked(), QString("English"));
    run.item("R&D")->trigger();  // "RD" is no language the engine lists
    // The check mark moves to the chosen item even though the current language stays what it was.
    QCOMPARE(run.checked(), QString("R&D"));
    QCOMPARE(run.main().bsPolyglotManager1().CurrentLang(), std::string("english"));  // as stored
    run.item("")->trigger();  // no language is current, the texts stay
    QCOMPARE(run.main().bsPolyglotManager1().CurrentLang(), std::string());
    QCOMPARE(run.main().findChild<QMenu*>("File1")->title(), QString("&File"));
  }

  void databaseErrorsComeInTheLanguageWithTheDatabasesOwnMessage() {
    test::TempDir folder;
    Run run(folder, {"English.lng", "Deutsch.lng"}, "[Settings]\r\nLanguagefile=Deutsch\r\n");
    const QString database = toQt((folder / "Vantrell.mdb").string());
    QAction* fromDatabase = run.main().findChild<QAction*>("Database1");

    fromDatabase->trigger();  // no database file
    // The size is compared first because errors[0] needs an entry. The error list grows through
    // the whole test: one entry here, two after the next command, three at the end.
    QCOMPARE(run.desktop.errors.size(), 1);
    QVERIFY2(run.desktop.errors[0].startsWith("Die Programmdatenbank " + database + " kann nicht geöffnet werden: "),
             qPrintable(run.desktop.errors[0]));

    // Makes a valid database without the table Programs. The temporary object is gone at the end
    // of this statement, before the command opens the file.
    test::RawDatabase(folder / "Vantrell.mdb").exec("CREATE TABLE Other (x)");
    fromDatabase->trigger();
    // The part after the last colon is SQLite's own message and stays English. value(1) gives an
    // empty text if no second error came, so the comparison fails cleanly.
    QCOMPARE(run.desktop.errors.value(1),
             "Die Tabelle Programs in " + database + " kann nicht gelesen werden: no such table: Programs");

    std::filesystem::remove(folder / "Vantrell.mdb");
    test::makeProgramDatabase(folder);
    {
      // The exclusive transaction has to last through the command, so the holder lives in a block
      // around it and lets go right after.
      test::LockHolder other(folder / "Vantrell.mdb", "BEGIN EXCLUSIVE");
      fromDatabase->trigger();
    }
    QCOMPARE(run.desktop.errors.size(), 3);
    QVERIFY2(run.desktop.errors[2].endsWith(
                 ". Ein anderes Programm verwendet die Datenbank; versuchen Sie es erneut, wenn es fertig ist."),
             qPrintable(run.desktop.errors[2]));
  }

  // Help and the updater report in the language, from the commands
  // themselves; a language file without these messages leaves them to the
  // English built in.
  void helpAndUpdaterErrorsComeInTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("written");  // the file's text, else the shipped file
    QTest::addColumn<Situation>("situation");
    QTest::addColumn<QString>("expected");  // %1 stands for the program folder
    // Words a single message, so every error the Partial rows provoke has to come from the English
    // built in.
    const QString partial = "[ResourceStrings]\n2_Error='Fehler'\n";
    const struct {
      const char* language;
      QString written;
      const char* name;
      Situation situation;
      const char* expected;
    } rows[] = {
        {"Deutsch",
         {},
         "nothing shows the guide",
         guideNothingCanShow,
         "Kein Programm auf diesem Desktop kann %1/help/index.html anzeigen."},
        {"Deutsch",
         {},
         "nothing shows the guide, database dialog",
         guideNothingCanShowFromTheDatabaseDialog,
         "Kein Programm auf diesem Desktop kann %1/help/index.html anzeigen."},
        {"Deutsch",
         {},
         "no guide",
         noGuideAtAll,
         "Das Benutzerhandbuch fehlt: Weder %1/help/Vantrell.chm noch %1/help/index.html ist vorhanden."},
        {"Deutsch",
         {},
         "no HTML guide, no viewer",
         noHtmlGuideNorViewer,
         "Das Benutzerhandbuch %1/help/index.html fehlt, und kein Programm auf diesem Desktop kann "
         "%1/help/Vantrell.chm anzeigen."},
        {"Deutsch",
         {},
         "no updater",
         noUpdater,
         "%1/Update konnte nicht gestartet werden: die Datei ist nicht vorhanden"},
        {"Fran\xC3\xA7"
         "ais",
         {},
         "nothing shows the guide",
         guideNothingCanShow,
         "Aucun programme de ce bureau ne peut afficher %1/help/index.html."},
        {"Fran\xC3\xA7"
         "ais",
         {},
         "no guide",
         noGuideAtAll,
         "Le guide d'utilisation est introuvable : ni %1/help/Vantrell.chm ni %1/help/index.html n'existe."},
        {"Fran\xC3\xA7"
         "ais",
         {},
         "no HTML guide, no viewer",
         noHtmlGuideNorViewer,
         "Le guide d'utilisation %1/help/index.html est introuvable, et aucun programme de ce bureau ne peut "
         "afficher %1/help/Vantrell.chm."},
        {"Fran\xC3\xA7"
         "ais",
         {},
         "no updater",
         noUpdater,
         "Impossible de d\xC3\xA9marrer %1/Update : le fichier n'existe pas"},
        {"Nederlands",
         {},
         "nothing shows the guide",
         guideNothingCanShow,
         "Geen enkel programma op dit bureaublad kan %1/help/index.html weergeven."},
        {"Nederlands",
         {},
         "no guide",
         noGuideAtAll,
         "De gebruikershandleiding ontbreekt: noch %1/help/Vantrell.chm, noch %1/help/index.html bestaat."},
        {"Nederlands",
         {},
         "no HTML guide, no viewer",
         noHtmlGuideNorViewer,
         "De gebruikershandleiding %1/help/index.html ontbreekt, en geen enkel programma op dit bureaublad kan "
         "%1/help/Vantrell.chm weergeven."},
        {"Nederlands", {}, "no updater", noUpdater, "%1/Update kon niet worden gestart: het bestand bestaat niet"},
        {"Partial", partial, "nothing shows the guide", guideNothingCanShow,
         "No program on this desktop could show %1/help/index.html."},
        {"Partial", partial, "no updater", noUpdater, "Could not start %1/Update: the file does not exist"},
    };
    // The texts are UTF-8 bytes, hence fromUtf8(). Language and situation together name the row in
    // the test's output.
    for (const auto& row : rows)
      QTest::addRow("%s: %s", row.language, row.name)
          << QString::fromUtf8(row.language) << row.written << row.situation << QString::fromUtf8(row.expected);
  }
  void helpAndUpdaterErrorsComeInTheLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, written);
    QFETCH(Situation, situation);
    QFETCH(QString, expected);
    test::TempDir folder;
    const auto run = runIn(folder, language, written);
    // Makes sure the language was taken up before the command, so a wrong text below is not due to
    // a file that did not load.
    QCOMPARE(run->checked(), language);

    situation(*run, folder);

    // Comparing the whole list also demands that there is exactly one error. replace() fills in
    // every %1, which matters for messages that name two guide files.
    QCOMPARE(run->desktop.errors, QStringList{expected.replace("%1", toQt(folder.path().string()))});
  }

  // The reasons the program gives itself inside such errors, for plug-ins
  // it cannot load or whose answer it refuses and for the program database,
  // are worded in the language too; only the system's own stay as it gives them.
  void reasonsOfPluginsAndFilesComeInTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<Situation>("situation");
    // Only the start is compared, which leaves room for endings such as the full size of the cut
    // plug-in after "8192 der".
    QTest::addColumn<QString>("expected");  // the error's start; %1 stands for the program folder
    const char* const french =
        "Fran\xC3\xA7"
        "ais";
    const struct {
      const char* language;
      const char* name;
      Situation situation;
      const char* expected;
    } rows[] = {
        {"Deutsch", "a plug-in cut short", aPluginCutShort,
         "DLL konnte nicht geladen werden im_cut.dll: die Datei ist unvollst\xC3\xA4ndig: Sie enth\xC3\xA4lt 8192 "
         "der "},
        {french, "a plug-in cut short", aPluginCutShort,
         "Impossible de charger la DLL im_cut.dll: le fichier est tronqu\xC3\xA9 : il contient 8192 des "},
        {"Nederlands", "a plug-in cut short", aPluginCutShort,
         "Kan dll niet laden im_cut.dll: het bestand is afgekapt: het bevat 8192 van de "},
        {"Deutsch", "a pipe named like a plug-in", aPipeNamedLikeAPlugin,
         "DLL konnte nicht geladen werden im_pipe.dll: es ist keine regul\xC3\xA4re Datei"},
        {"Deutsch", "a filter of negative length", aFilterOfNegativeLength,
         "im_negative_filter.dll: Registreer fehlgeschlagen: ein Text mit negativer L\xC3\xA4nge wurde \xC3\xBC"
         "ber die Plug-in-Grenze gereicht"},
        {"Deutsch", "a title of negative length", openingThrough("im_negative_title.dll"),
         "ein Text mit negativer L\xC3\xA4nge wurde \xC3\xBC"
         "ber die Plug-in-Grenze gereicht"},
        {"Deutsch", "rows of negative count", openingThrough("im_negative_rows.dll"),
         "ein Zeilenfeld mit negativer Anzahl wurde \xC3\xBC"
         "ber die Plug-in-Grenze gereicht"},
        {"Deutsch", "a database that is a folder", aDatabaseThatIsAFolder,
         "Die Programmdatenbank %1/Vantrell.mdb kann nicht ge\xC3\xB6"
         "ffnet werden: es ist keine regul\xC3\xA4re Datei"},
        {"Deutsch", "saving over a read-only file", savingOverAReadOnlyFile,
         "%1/saved.cmd ist schreibgesch\xC3\xBCtzt."},
        {french, "saving over a read-only file", savingOverAReadOnlyFile, "%1/saved.cmd est en lecture seule."},
        {"Deutsch", "a batch file argument that is a folder", aBatchFileArgumentThatIsAFolder,
         "%1/a.cmd ist keine regul\xC3\xA4re Datei."},
        {"Nederlands", "a batch file argument that is a folder", aBatchFileArgumentThatIsAFolder,
         "%1/a.cmd is geen gewoon bestand."},
    };
    for (const auto& row : rows)
      QTest::addRow("%s: %s", row.language, row.name)
          << QString::fromUtf8(row.language) << row.situation << QString::fromUtf8(row.expected);
  }
  void reasonsOfPluginsAndFilesComeInTheLanguage() {
    QFETCH(QString, language);
    QFETCH(Situation, situation);
    QFETCH(QString, expected);
    test::TempDir folder;
    // Started with the batch file a.cmd, which is read only once the window shows.
    const auto run = runIn(folder, language, {}, {(folder / "a.cmd").string()});
    QCOMPARE(run->checked(), language);

    situation(*run, folder);

    // Exactly one error is expected, and the check also guards the access to errors[0] that
    // follows.
    QCOMPARE(run->desktop.errors.size(), 1);
    const QString error = run->desktop.errors[0];
    QVERIFY2(error.startsWith(expected.replace("%1", toQt(folder.path().string()))), qPrintable(error));
  }

  // The header fields show the document's header whatever a language file
  // sets them to: what the window shows is what Save writes.
  void aLanguageFileCannotPutTextsIntoTheHeaderFields() {
    test::TempDir folder;
    test::writeFile(folder / "Test.lng",
                    "[TfrmMain]\nframeVantrell1.edTitle.Text='Programme installieren'\n"
                    "frameVantrell1.edProgPath.Text='%SystemDrive%\\Install\\'\n");
    Run run(folder, {"English.lng"});
    // Chosen from the menu, so the file's values arrive in a window whose header fields are
    // already filled.
    run.item("Test")->trigger();
    QCOMPARE(run.find<QLineEdit>(&run.main(), "edTitle")->text(), toQt(run.main().document().header().title));
    QCOMPARE(run.find<QComboBox>(&run.main(), "edProgPath")->currentText(),
             toQt(run.main().document().header().programPath));
    // Neither is taken into the document: it keeps the header it started with.
    QCOMPARE(run.main().document().header(), (DocumentHeader{"Installing Programs", "", "1", false}));
    // Setting a field from the language file must not count as an edit either.
    QVERIFY(!run.main().unsavedChanges());
  }

  // Markup in a caption is shown as its text, not drawn as markup.
  void aLabelsCaptionIsShownAsWritten() {
    test::TempDir folder;
    const QString caption = "<b>T</b><table><tr><td>x</td></tr></table>";
    test::writeFile(folder / "Test.lng", "[TfrmMain]\nframeVantrell1.Label1.Caption='" + caption.toStdString() + "'\n");
    Run run(folder, {"English.lng"});
    run.item("Test")->trigger();
    auto* label = run.find<QLabel>(&run.main(), "Label1");
    QCOMPARE(label->text(), caption);
    // text() returns the caption whether or not it is drawn as markup, so the width has to tell.
    // Drawn as markup, only T and x would remain, far narrower than the full string with its tags.
    QVERIFY2(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(caption),
             qPrintable(QString::number(label->sizeHint().width())));
  }

  void anInvalidValueIsReportedAndTheProgramGoesOn() {
    test::TempDir folder;
    // The order of the lines matters: a good value, one that is no member of its enumeration, then
    // another good one.
    test::writeFile(folder / "Broken.lng",
                    "[TfrmMain]\nFile1.Caption='first'\nFile1.Visible=Maybe\nHelp1.Caption='never'\n");
    Run run(folder, {"English.lng"});
    run.item("Broken")->trigger();
    // The invalid value stops the rest of the file: File1 keeps the caption set before it, and
    // Help1 is not reached. Broken is the current language all the same.
    QCOMPARE(run.desktop.errors.value(0), QString("Invalid property element: Maybe"));
    QCOMPARE(run.main().findChild<QMenu*>("File1")->title(), QString("first"));
    QCOMPARE(run.main().findChild<QMenu*>("Help1")->title(), QString("&Help"));
    QCOMPARE(run.main().bsPolyglotManager1().CurrentLang(), std::string("Broken"));
  }
};

}  // namespace vantrell

QTEST_MAIN(vantrell::LanguageSwitchTest)
#include "language_switch_test.moc"
