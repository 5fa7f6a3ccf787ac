// The texts Qt draws itself (edit fields' context menus, file dialogs) come
// in the language chosen from the language files, and English where Qt has
// no catalogue for it.
#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "gui/editor/editor_windows.h"
#include "gui/localisation/qt_texts.h"
#include "gui/update/update_window.h"
#include "tests/common/temp_dir.h"
#include "tests/gui/common/scripted_desktop.h"

namespace vantrell {
namespace {

constexpr settings::ScreenSize kScreen{1280, 800};

const QStringList kEnglish{"&Undo", "Look in:", "File &name:", "Cancel"};
const QStringList kGerman{"&Rückgängig", "Suchen in:", "Datei&name:", "Abbrechen"};
const QStringList kFrench{"&Annuler", "Voir dans :", "&Nom de fichier :", "Annuler"};
const QStringList kDutch{"&Ongedaan maken", "Zoeken in:", "Bestands&naam:", "Annuleren"};

// Qt's translators belong to the application, so any edit field and file
// dialog shows what the editor's own would: the first item of the field's
// context menu (without its shortcut), the dialog's labels and its Cancel.
QStringList qtTexts() {
  QLineEdit field;
  const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto text = [&dialog](const char* label) { return dialog.findChild<QLabel*>(label)->text(); };
  return {menu->actions().value(0)->text().section('\t', 0, 0), text("lookInLabel"), text("fileNameLabel"),
          dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->text()};
}

// A program folder with the shipped languages and two of a user's own:
// one named after no locale, one after a locale Qt has no catalogue for.
struct ProgramFolder {
  explicit ProgramFolder(std::string_view settingsFile = {}) {
    for (const char* name : {"English.lng", "Deutsch.lng",
                             "Fran\xC3\xA7"
                             "ais.lng",
                             "Nederlands.lng"})
      std::filesystem::copy_file(std::filesystem::path(VANTRELL_PROGRAM_DIR) / name, folder / name);
    test::writeFile(folder / "Klingon.lng", "[TfrmMain]\nFile1.Caption='Klingon'\n");
    test::writeFile(folder / "Kiswahili.lng", "[TfrmMain]\nFile1.Caption='Faili'\n");
    if (!settingsFile.empty()) test::writeFile(folder / "Vantrell.ini", settingsFile);
  }
  test::TempDir folder;
  test::ScriptedDesktop desktop;
};

QAction* languageItem(TfrmMain& main, const QString& caption) {
  for (QAction* item : main.menuBar()->actions().at(2)->menu()->actions())
    if (item->text() == caption) return item;
  qFatal("no language item %s", qPrintable(caption));
}

}  // namespace

class QtTextsTest : public QObject {
  Q_OBJECT
 private slots:
  void eachChoiceOfLanguageGivesQtsTextsInIt() {
    ProgramFolder program;
    EditorWindows windows(EditorEnvironment{program.folder.path(), program.desktop, kScreen});
    windows.frmMain.show();
    QCOMPARE(qtTexts(), kEnglish);
    const struct {
      QString language;
      QStringList texts;
    } choices[] = {
        {"Deutsch", kGerman},
        {"English", kEnglish},
        {QString::fromUtf8("Français"), kFrench},
        {"Klingon", kEnglish},
        {"Nederlands", kDutch},
        {"Kiswahili", kEnglish},  // a locale, but Qt ships no catalogue for it
    };
    for (const auto& choice : choices) {
      languageItem(windows.frmMain, choice.language)->trigger();
      const QStringList texts = qtTexts();
      QVERIFY2(texts == choice.texts, qPrintable(choice.language + ": " + texts.join(" | ")));
    }
    QCOMPARE(program.desktop.errors, QStringList());
  }

  void theStoredLanguageIsQtsBeforeTheFirstWindowShows() {
    ProgramFolder program("[Settings]\r\nLanguagefile=deutsch\r\n");
    {
      EditorWindows windows(EditorEnvironment{program.folder.path(), program.desktop, kScreen});
      QCOMPARE(qtTexts(), kGerman);
    }
    QCOMPARE(qtTexts(), kEnglish);  // gone with the windows
    {
      TfrmUpdate update(UpdateWindowEnvironment{program.folder.path(), program.desktop});
      QCOMPARE(qtTexts(), kGerman);
    }
    QCOMPARE(program.desktop.errors, QStringList());
  }

  void aLanguageNameGivesTheLocaleOfThatNativeName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("locale");  // its full tag
    QTest::newRow("German, in Germany among five") << "Deutsch"
                                                   << "de-Latn-DE";
    QTest::newRow("letter case ignored") << "deutsch"
                                         << "de-Latn-DE";
    QTest::newRow("letter case beyond A to Z") << QString::fromUtf8("FRANÇAIS") << "fr-Latn-FR";
    QTest::newRow("Dutch") << "Nederlands"
                           << "nl-Latn-NL";
    QTest::newRow("a name only one territory has") << "Vlaams"
                                                   << "nl-Latn-BE";
    QTest::newRow("the main one of a script") << QString::fromUtf8("繁體中文") << "zh-Hant-TW";
    QTest::newRow("one script of several") << "srpski"
                                           << "sr-Latn-RS";
    QTest::newRow("no locale") << "Klingon"
                               << "";
  }
  void aLanguageNameGivesTheLocaleOfThatNativeName() {
    QFETCH(QString, name);
    QFETCH(QString, locale);
    const std::optional<QLocale> found = localeNamed(name);
    QCOMPARE(found ? found->uiLanguages().value(0) : QString(), locale);
  }
};

}  // namespace vantrell

QTEST_MAIN(vantrell::QtTextsTest)
#include "qt_texts_test.moc"
