/*
 * Builds the editor's windows over a temporary folder and checks the About box: its version texts,
 * its list of program and DLLs, its picture links and its OK button. Each such test makes its own
 * AboutRun, so folder contents and recorded addresses don't carry over. Folder contents must be
 * supplied through the constructor's callback, because files added later miss the list. The date
 * separator test calls its function directly and needs no window.
 */
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>

#include "core/base/version.h"
#include "gui/about/about_box.h"
#include "gui/editor/editor_windows.h"
#include "tests/common/temp_dir.h"
#include "tests/gui/common/scripted_desktop.h"
#include "tests/gui/editor/editor_fixture.h"

using namespace vantrell;
using test::ScriptedDesktop;
using test::TempDir;

namespace {

const std::filesystem::path kPeDir = VANTRELL_TEST_PE_DIR;

// The editor's windows over a program folder prepared beforehand, since the
// About box builds its list when it is created.
struct AboutRun {
  explicit AboutRun(const std::function<void(const std::filesystem::path&)>& prepare = {}) {
    if (prepare) prepare(folder.path());
    windows = std::make_unique<EditorWindows>(
        EditorEnvironment{folder.path(), desktop, test::kScreen, {}, test::kEditorFile});
  }
  TAboutBox& box() { return *windows->AboutBox; }
  // Finds the list by its object name. findChild gives null when the name or the type doesn't
  // match, and row and names use the result unchecked.
  QTreeWidget* list() { return box().findChild<QTreeWidget*>("ListView1"); }
  // The four columns are name, version, size and date. The index must be below the number of rows,
  // since topLevelItem returns null past the end.
  QStringList row(int i) {
    const QTreeWidgetItem* item = list()->topLevelItem(i);
    return {item->text(0), item->text(1), item->text(2), item->text(3)};
  }
  QStringList names() {
    QStringList all;
    for (int i = 0; i < list()->topLevelItemCount(); ++i) all << list()->topLevelItem(i)->text(0);
    return all;
  }

  // Declaration order matters: the folder and desktop exist before the windows that are given
  // them, and members are destroyed in reverse, so the windows go first.
  TempDir folder;
  ScriptedDesktop desktop;
  std::unique_ptr<EditorWindows> windows;
};

}  // namespace

class AboutBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void captionAndLabelCarryTheVersion() {
    AboutRun run;
    QCOMPARE(run.box().windowTitle(), QString("About Vantrell.cmd Creator v") + kProgramVersion);
    QCOMPARE(run.box().findChild<QLabel*>("Label1")->text(), QString("Vantrell.cmd Creator v") + kProgramVersion);
    QCOMPARE(run.box().size(), QSize(393, 263));
    QCOMPARE(run.box().findChild<QTabWidget*>("PageControl1")->currentIndex(), 0);
    QCOMPARE(run.box().findChild<QLabel*>("lblTranslator")->text(), QString());
  }

  void withoutDllsTheProgramIsTheOnlyRow() {
    AboutRun run;
    QCOMPARE(run.list()->topLevelItemCount(), 1);
    // Name and version are known exactly. The size depends on the build, so the next check looks
    // at its unit alone.
    QCOMPARE(run.row(0).mid(0, 2), (QStringList{"Vantrell", kProgramVersion}));
    QVERIFY(run.row(0)[2].endsWith(" kb"));
  }

  // Covers the selection rules: an upper-case .DLL counts, a text file doesn't, and a DLL one
  // level down is left out. Copies under new names show that the list uses the file name.
  void listsTheProgramThenEveryDllOfTheFolderButNotOfSubFolders() {
    AboutRun run([](const std::filesystem::path& folder) {
      std::filesystem::copy_file(std::filesystem::path(VANTRELL_PROGRAM_DIR) / "ex_cmd.dll", folder / "ex_cmd.dll");
      std::filesystem::copy_file(kPeDir / "with_version_x86_64.dll", folder / "windows.dll");
      std::filesystem::copy_file(kPeDir / "without_version_i686.dll", folder / "plain.DLL");
      test::writeFile(folder / "notes.txt", "not listed");
      std::filesystem::create_directory(folder / "sub");
      std::filesystem::copy_file(kPeDir / "with_version_i686.dll", folder / "sub" / "nested.dll");
    });
    QCOMPARE(run.names().first(), QString("Vantrell"));
    QStringList dlls = run.names().mid(1);
    // The order of the DLL rows is not part of the check, so they are sorted before comparing. The
    // program must still come first.
    dlls.sort();
    QCOMPARE(dlls, (QStringList{"ex_cmd.dll", "plain.DLL", "windows.dll"}));
    for (int i = 1; i < 4; ++i) {
      const QStringList row = run.row(i);
      // Rows may come in any order, so the expected version is picked by name. A DLL without
      // version information shows an empty text.
      const QString expected = row[0] == "ex_cmd.dll" ? kProgramVersion : row[0] == "windows.dll" ? "3.14.15.926" : "";
      QCOMPARE(row[1], expected);
      // The date varies with the files, so its length is checked instead: two digits, separator,
      // two digits, separator and four digits make 10.
      QVERIFY2(row[3].size() == 10, qPrintable(row[3]));
    }
  }

  void columnsAreFixed() {
    AboutRun run;
    QHeaderView* header = run.list()->header();
    const int widths[] = {156, 50, 75, 100};
    for (int column = 0; column < 4; ++column) {
      QCOMPARE(header->sectionSize(column), widths[column]);
      QCOMPARE(header->sectionResizeMode(column), QHeaderView::Fixed);
    }
    QVERIFY(!header->sectionsClickable());
    QCOMPARE(run.list()->headerItem()->text(3), QString("Date"));
  }

  void picturesOpenTheirAddresses() {
    AboutRun run;
    for (const char* name : {"Image1", "Image2", "Image3"}) {
      auto* picture = run.box().findChild<QLabel*>(name);
      QVERIFY(picture);
      QTest::mouseClick(picture, Qt::LeftButton);
    }
    QCOMPARE(run.desktop.openedAddresses.size(), 3);
    for (const QString& address : run.desktop.openedAddresses) QVERIFY(address.startsWith("https://"));
  }

  void okEndsAShowing() {
    AboutRun run;
    // exec blocks in its own event loop, so the click has to be queued beforehand. The zero timer
    // fires once that loop runs.
    QTimer::singleShot(0, [&] { run.box().findChild<QPushButton*>("OKButton")->click(); });
    QCOMPARE(run.box().exec(), int(QDialog::Accepted));
  }

  // A separator is a slash, dot or hyphen taken from the format. Quoted text and spaces don't
  // count, so "d 'de' MMMM" and "d MMMM yyyy" both fall back to the slash.
  void dateSeparatorComesFromTheShortDateFormat_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<char>("separator");
    QTest::newRow("slash") << "dd/MM/yyyy" << '/';
    QTest::newRow("dot") << "dd.MM.yy" << '.';
    QTest::newRow("hyphen") << "yyyy-MM-dd" << '-';
    QTest::newRow("quoted text first") << "d 'de' MMMM" << '/';
    QTest::newRow("none") << "d MMMM yyyy" << '/';
  }
  void dateSeparatorComesFromTheShortDateFormat() {
    QFETCH(QString, format);
    QFETCH(char, separator);
    QCOMPARE(dateSeparatorOf(format), separator);
  }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
