// Help that opens: Help > Contents and the dialogs' "?" buttons show the
// compiled guide where the desktop has a viewer for it, the HTML guide where
// it has none, and say so when the guide is missing. The build puts the
// guide into the program folder.
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "core/base/help_file.h"
#include "tests/gui/common/modal_dialog.h"
#include "tests/gui/editor/editor_fixture.h"

using namespace vantrell;
using test::Editor;
using test::whenModalDialogShows;

namespace {

using Place = std::function<void(Editor&)>;

// The folder the build fills. The last two tests read the guide from it, and the database dialogs
// get their database from it; the opening tests write their guide files into the editor's own
// folder instead.
const std::filesystem::path kProgramFolder = VANTRELL_PROGRAM_DIR;

void helpContents(Editor& editor) { editor.action("Contents1")->trigger(); }

// The steps are queued before the trigger because the dialog is modal: trigger() returns only once
// the dialog has closed, so anything written after it would come too late to press the button.
void addDialogHelpButton(Editor& editor) {
  editor.whileDialogShows([&editor] {
    QTest::mouseClick(editor.add().findChild<QToolButton*>("JvCaptionButton1"), Qt::LeftButton);
    editor.add().reject();
  });
  editor.action("Normal2")->trigger();
}

// Opens a program-database dialog from the Edit menu and presses its "?".
Place databaseDialogHelpButton(const char* menuItem) {
  // The pointer is captured, not the text, so menuItem has to outlive the returned function. The
  // string literals passed in the table below do.
  return [menuItem](Editor& editor) {
    // copy_file fails on an existing target, so a Place can run once per editor folder.
    std::filesystem::copy_file(kProgramFolder / "Vantrell.mdb", editor.folder / "Vantrell.mdb");
    whenModalDialogShows([](QWidget* dialog) {
      QTest::mouseClick(dialog->findChild<QToolButton*>("JvCaptionButton1"), Qt::LeftButton);
      dialog->close();
    });
    editor.action(menuItem)->trigger();
  };
}

// Both guide tests walk this list, so a page missing from it is checked neither in the compiled
// guide nor for its links.
const QStringList kPages = {"index.html",    "window.html",    "header.html", "formats.html",
                            "database.html", "languages.html", "updates.html"};

}  // namespace

// Lets a std::function travel through a test data column. The macro has to stand at global scope
// and ahead of the addColumn and QFETCH that name the type.
Q_DECLARE_METATYPE(Place)

class HelpTest : public QObject {
  Q_OBJECT

 private slots:
  // Four places times five situations give twenty rows. "compiled" is the file that place prefers,
  // and "shown" is the path expected to open, relative to the program folder; an empty "shown"
  // means an error is expected instead.
  void theGuideOpensFromBothPlaces_data() {
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("compiled");
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("shown");
    const QStringList all = {"Vantrell.chm", "help/Vantrell.chm", "help/index.html"};
    const struct {
      const char* name;
      Place place;
      const char* compiled;
    } places[] = {{"Contents", helpContents, "help/Vantrell.chm"},
                  {"?", addDialogHelpButton, "Vantrell.chm"},
                  {"From database ?", databaseDialogHelpButton("Fromdatabase1"), "Vantrell.chm"},
                  {"To database ?", databaseDialogHelpButton("Todatabase1"), "Vantrell.chm"}};
    for (const auto& p : places) {
      const QString tag = QString(p.name) + ": ";
      QTest::addRow("%s", qPrintable(tag + "viewer")) << p.place << p.compiled << true << all << p.compiled;
      QTest::addRow("%s", qPrintable(tag + "no viewer")) << p.place << p.compiled << false << all << "help/index.html";
      // A viewer alone is not enough: with only the HTML guide present, that one opens.
      QTest::addRow("%s", qPrintable(tag + "viewer, compiled file missing"))
          << p.place << p.compiled << true << QStringList{"help/index.html"} << "help/index.html";
      QTest::addRow("%s", qPrintable(tag + "no viewer, HTML missing"))
          << p.place << p.compiled << false << QStringList{"Vantrell.chm", "help/Vantrell.chm"} << "";
      QTest::addRow("%s", qPrintable(tag + "nothing there")) << p.place << p.compiled << true << QStringList{} << "";
    }
  }
  void theGuideOpensFromBothPlaces() {
    QFETCH(Place, place);
    QFETCH(QString, compiled);
    QFETCH(bool, viewer);
    QFETCH(QStringList, present);
    QFETCH(QString, shown);
    Editor editor;
    // Made for every row, so where files are missing it is the files alone that are missing, not
    // their folder.
    std::filesystem::create_directory(editor.folder / "help");
    for (const QString& file : present) test::writeFile(editor.folder / file.toStdString(), "guide");
    if (viewer) editor.desktop.viewers.insert(".chm");

    place(editor);

    if (shown.isEmpty()) {
      QVERIFY(editor.desktop.opened.empty());
      const QString html = QString::fromStdString((editor.folder.path() / kHtmlGuide).string());
      const QString compiledFile = QString::fromStdString((editor.folder / compiled.toStdString()).string());
      // Without a viewer the compiled guide does not count: only the HTML one is missing.
      const QString missing =
          viewer ? "The user guide is missing: neither " + compiledFile + " nor " + html + " exists."
                 : "The user guide " + html + " is missing, and no program on this desktop shows " + compiledFile + ".";
      QCOMPARE(editor.desktop.errors, QStringList{missing});
    } else {
      // Checked first, so that a failure prints the error the editor showed rather than just an
      // empty list of opened files.
      QVERIFY2(editor.desktop.errors.isEmpty(), qPrintable(editor.desktop.errors.join('\n')));
      QCOMPARE(editor.desktop.opened, std::vector<std::filesystem::path>{editor.folder / shown.toStdString()});
    }
  }

  void aGuideThatNothingCanShowIsReported() {
    Editor editor;
    std::filesystem::create_directory(editor.folder / "help");
    test::writeFile(editor.folder / "help" / "index.html", "guide");
    // The guide is found and chosen, but the desktop refuses it. The error then has to name the
    // file that was tried.
    editor.desktop.openFails = true;
    helpContents(editor);
    QCOMPARE(editor.desktop.errors,
             QStringList{"No program on this desktop could show " +
                         QString::fromStdString((editor.folder / "help" / "index.html").string()) + "."});
  }

  void theBuildPutsTheGuideIntoTheProgramFolder() {
    for (const char* compiled : {"Vantrell.chm", "help/Vantrell.chm"}) {
      const std::string bytes = test::readFile(kProgramFolder / compiled);
      // Compiled help files begin with the bytes ITSF; rfind from position 0 tests for exactly
      // that prefix.
      QVERIFY2(bytes.rfind("ITSF", 0) == 0, compiled);
      QProcess list;
      list.start("chmls", {"list", QString::fromStdString((kProgramFolder / compiled).string())});
      // Also false when chmls cannot be started, so the test needs that program on the search
      // path.
      QVERIFY(list.waitForFinished(30000));
      const QString listing = QString::fromUtf8(list.readAllStandardOutput());
      for (const QString& page : kPages)
        QVERIFY2(listing.contains("/" + page), qPrintable(compiled + (" lacks " + page)));
    }
  }

  void everyLinkOfTheHtmlGuideLeadsToAPageOfIt() {
    const std::filesystem::path help = kProgramFolder / "help";
    // Group 1 is the target without its anchor: "formats.html#top" gives "formats.html", while
    // "#top" gives an empty text, which is skipped below as a link within the page.
    const QRegularExpression link(R"re((?:href|src)="([^"#]*)(#[^"]*)?")re");
    for (const QString& page : kPages) {
      const QString text = QString::fromStdString(test::readFile(help / page.toStdString()));
      // An empty page has no links and would otherwise pass unnoticed.
      QVERIFY2(text.contains("<h1>"), qPrintable(page));
      for (auto match = link.globalMatch(text); match.hasNext();) {
        const QString target = match.next().captured(1);
        if (target.isEmpty()) continue;
        // A colon marks a scheme such as mailto:, which no page of the guide may use.
        QVERIFY2(!target.contains(':'), qPrintable(page + " links outside the guide: " + target));
        QVERIFY2(std::filesystem::is_regular_file(help / target.toStdString()),
                 qPrintable(page + " links to a missing " + target));
      }
    }
    QVERIFY(test::readFile(help / "header.html").find("%PP%") != std::string::npos);
  }
};

QTEST_MAIN(HelpTest)
#include "help_test.moc"
