// The update window driven offscreen through whole runs against a real HTTP
// server on 127.0.0.1.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "core/base/profile_file.h"
#include "core/update/publisher.h"
#include "gui/update/update_window.h"
#include "tests/common/file_size_limit.h"
#include "tests/common/http_server.h"
#include "tests/common/temp_dir.h"
#include "tests/gui/common/scripted_desktop.h"

namespace vantrell::test {

namespace {

// 300,004 bytes: the four-byte ELF magic, then filler. The magic is split in two literals because
// E and F are hex digits and would otherwise be read as part of the \x7f escape.
const std::string kElf = std::string(
                             "\x7f"
                             "ELF",
                             4) +
                         std::string(300000, '\x01');

// Newlines at the end are stripped because the text goes into a single line of the settings file
// or straight to the base64 decoder. Newlines inside the text, and any carriage return, stay.
std::string testFile(const char* name) {
  std::string text = readFile(std::filesystem::path(VANTRELL_TEST_DATA_DIR) / "update" / name);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

// Each test builds its own Run, and so has its own folders, server and desktop; no state passes
// from one test to the next. The button Button1 becoming enabled is the sign the tests wait for:
// from then on the labels, the files and the list of errors hold the outcome.
class UpdateWindowTest : public QObject {
  Q_OBJECT

  struct Run {
    TempDir program;
    TempDir site;
    // Built from the path of site, so site has to be declared above it. Destruction runs the other
    // way round: the server is gone before the folder it serves.
    HttpServer server{site.path()};
    ScriptedDesktop desktop;

    // Sets up an installation at program version 5 and database version 3 whose update URL leads
    // to the local server. moreSettings lands behind the [Version] section, so it has to open with
    // a section header of its own; a bare key would count as part of [Version]. No update.ini is
    // on the site until publish() is called.
    explicit Run(std::string_view moreSettings = {}) {
      std::filesystem::create_directories(site / "pub");
      writeFile(program / "Vantrell.ini", "[Update]\r\nURL=" + server.url("pub/") +
                                              "\r\nFileName=update.ini\r\nPublicKey=" + testFile("test-publisher.pub") +
                                              "\r\n[Version]\r\nProgram=5\r\nDatabase=3\r\n" +
                                              std::string(moreSettings));
      // The old content differs from what the site offers, so a test can tell a replaced plug-in
      // from a kept one. Vantrell.mdb is not put here at all: if it turns up, the update brought
      // it.
      writeFile(program / "ex_new.dll", "old plug-in");
      writeFile(site / "pub/ex_new.dll", kElf);
      writeFile(site / "pub/Vantrell.mdb", "new database");
    }
    // Signs an info file for the site folder as it is at this moment. A test that wants a file not
    // to match its digest has to change that file after this call. The program goes from 5 to 6,
    // while the database version stays at 3.
    void publish() {
      const update::Publication publication{
          "update.ini", server.url("pub/"), "6", "3", "Two new files <b>&amp;</b> <table><tr><td>fixes", 7, {}};
      const auto key = update::fromBase64<64>(testFile("test-publisher.key"));
      writeFile(site / "pub/update.ini", update::signedInfoFor(site / "pub", publication, *key));
    }
  };

  // Looks through all descendants of the window. A missing control ends the whole test program
  // with its name, so callers use the result without a null check.
  template <typename T>
  static T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(name);
    if (!found) qFatal("no control %s", name);
    return found;
  }
  static QString text(QWidget& window, const char* name) { return child<QLabel>(window, name)->text(); }

 private slots:
  void oneFullUpdate() {
    Run run;
    run.publish();
    TfrmUpdate window(UpdateWindowEnvironment{run.program.path(), run.desktop});
    window.show();
    auto* close = child<QPushButton>(window, "Button1");

    QCOMPARE(window.windowTitle(), QString("Update Database"));
    QCOMPARE(window.size(), QSize(449, 298));
    QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(child<QGroupBox>(window, "GroupBox1")->title(), QString("  Your version  "));
    QCOMPARE(child<QGroupBox>(window, "GroupBox2")->title(), QString("  Online version  "));
    QCOMPARE(child<QGroupBox>(window, "GroupBox3")->title(), QString(" Update notes "));
    QCOMPARE(close->text(), QString("&Close"));
    QVERIFY(!close->isEnabled());
    window.close();  // no way out while the flow has not ended
    QVERIFY(window.isVisible());

    // Keeps the event loop running while it waits, and goes on as soon as the button is enabled;
    // the 30 seconds are only the upper limit.
    QTRY_VERIFY_WITH_TIMEOUT(close->isEnabled(), 30000);

    QCOMPARE(run.desktop.errors, QStringList());
    QCOMPARE(text(window, "lblMyProg"), QString("5"));
    QCOMPARE(text(window, "lblMyData"), QString("3"));
    QCOMPARE(text(window, "lblOnlineProg"), QString("6"));
    QCOMPARE(text(window, "lblOnlineData"), QString("3"));
    QCOMPARE(text(window, "lblNotes"), QString("Two new files <b>&amp;</b> <table><tr><td>fixes"));
    QCOMPARE(text(window, "Label1"), QString::fromStdString(run.server.url("pub/ex_new.dll")));
    // What the server sends is shown as it is, never laid out as markup.
    for (const char* shown : {"Label1", "lblOnlineProg", "lblOnlineData", "lblNotes"})
      QVERIFY2(child<QLabel>(window, shown)->textFormat() == Qt::PlainText, shown);
    auto* bar = child<QProgressBar>(window, "ProgressBar1");
    // The bar counts bytes: its maximum is the plug-in's 300,004, not the 12 of the new database,
    // in step with the URL that Label1 still shows.
    QCOMPARE(bar->maximum(), static_cast<int>(kElf.size()));
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(readFile(run.program / "ex_new.dll") == kElf);
    // The database file arrives although its version is 3 on both sides.
    QCOMPARE(readFile(run.program / "Vantrell.mdb"), std::string("new database"));
    // Read from disk after the run, so it shows what the flow stored. Run writes no Serial, so the
    // 7 can only come from the publication.
    const ProfileFile settings(run.program / "Vantrell.ini");
    QCOMPARE(settings.readString("Version", "Program", ""), std::string("6"));
    QCOMPARE(settings.readString("Version", "Serial", ""), std::string("7"));
    QVERIFY(!std::filesystem::exists(run.program / "update.ini"));

    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
  }

  void aTamperedPluginIsReportedAndTheOldOneKept() {
    Run run;
    run.publish();
    // One filler byte, at offset 1000, turns from 1 to 2. The length stays 1000 + 1 + 299,003 =
    // 300,004, so the size gives nothing away and only the digest differs. This has to follow
    // publish(), or the changed file would be the one that is signed.
    writeFile(run.site / "pub/ex_new.dll", kElf.substr(0, 1000) + "\x02" + kElf.substr(1001));
    TfrmUpdate window(UpdateWindowEnvironment{run.program.path(), run.desktop});
    window.show();
    auto* close = child<QPushButton>(window, "Button1");
    QTRY_VERIFY_WITH_TIMEOUT(close->isEnabled(), 30000);

    QCOMPARE(run.desktop.errors.size(), 1);
    QVERIFY2(run.desktop.errors.first().contains("ex_new.dll does not match its published SHA-256 digest"),
             qPrintable(run.desktop.errors.first()));
    QCOMPARE(readFile(run.program / "ex_new.dll"), std::string("old plug-in"));
    // A failed update leaves the recorded version at 5.
    QCOMPARE(ProfileFile(run.program / "Vantrell.ini").readString("Version", "Program", ""), std::string("5"));
    close->click();
    QVERIFY(!window.isVisible());
  }

  // Once the flow has ended, however it ended, "&Close" is the one thing
  // left to do: it has the focus, and Enter or Space press it as Esc does.
  void theEndedFlowLeavesCloseToTheKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << 0;
  }
  void theEndedFlowLeavesCloseToTheKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Run run;  // nothing published: the update-info file is not found
    TfrmUpdate window(UpdateWindowEnvironment{run.program.path(), run.desktop});
    window.show();
    // Without an active window QApplication::focusWidget() returns null, and the focus check below
    // would fail whatever the flow did.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* close = child<QPushButton>(window, "Button1");
    QTRY_VERIFY_WITH_TIMEOUT(close->isEnabled(), 30000);
    QCOMPARE(run.desktop.errors.size(), 1);
    QCOMPARE(QApplication::focusWidget(), close);
    // Sent to the native window rather than to a widget, so Qt itself passes the key on to
    // whichever widget has the focus.
    QTest::keyClick(window.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!window.isVisible());
  }

  void theWindowAndItsMessagesComeUpInTheStoredLanguage() {
    Run run("[Settings]\r\nLanguagefile=Deutsch\r\n");
    // The setting holds the name without its extension; the files have to be in the program folder
    // before the window is built.
    for (const char* language : {"English.lng", "Deutsch.lng"})
      std::filesystem::copy_file(std::filesystem::path(VANTRELL_PROGRAM_DIR) / language, run.program / language);
    run.publish();
    writeFile(run.site / "pub/ex_new.dll", kElf.substr(0, 1000) + "\x02" + kElf.substr(1001));
    TfrmUpdate window(UpdateWindowEnvironment{run.program.path(), run.desktop});
    window.show();

    QCOMPARE(window.windowTitle(), QString("Datenbank aktualisieren"));
    QCOMPARE(child<QGroupBox>(window, "GroupBox1")->title(), QString("  Ihre Version  "));
    QCOMPARE(child<QGroupBox>(window, "GroupBox2")->title(), QString("  Online-Version  "));
    QCOMPARE(child<QGroupBox>(window, "GroupBox3")->title(), QString(" Hinweise zum Update "));
    QCOMPARE(text(window, "Label3"), QString("Programm"));
    QCOMPARE(text(window, "Label6"), QString("Datenbank"));
    auto* close = child<QPushButton>(window, "Button1");
    QCOMPARE(close->text(), QString("&Schließen"));

    QTRY_VERIFY_WITH_TIMEOUT(close->isEnabled(), 30000);
    QCOMPARE(run.desktop.errors,
             QStringList{"ex_new.dll stimmt nicht mit dem veröffentlichten SHA-256-Hashwert überein; die Datei wurde "
                         "nicht installiert"});
    QCOMPARE(readFile(run.program / "ex_new.dll"), std::string("old plug-in"));
    // The settings stay the editor's: the language is read, never written.
    QVERIFY(readFile(run.program / "Vantrell.ini").find("Languagefile=Deutsch\r\n") != std::string::npos);
  }

  // A file the update cannot write is reported in the language; the reason
  // the system gives after the colon stays as the system words it.
  void aFileThatCannotBeWrittenIsReportedInTheLanguage() {
    // The limit in the last case is 150,002 bytes, half the plug-in, so the small files still fit
    // and the plug-in's download breaks off.
    const struct {
      const char* what;
      // Makes the program folder ready; returns the call that undoes what
      // outlives the run.
      std::function<std::function<void()>(const std::filesystem::path& program)> block;
      const char* expected;  // a wildcard pattern; %1 stands for the program folder
    } cases[] = {
        {"a read-only info file",
         [](const std::filesystem::path& program) {
           writeFile(program / "update.ini", "old");
           std::filesystem::permissions(program / "update.ini", std::filesystem::perms(0444));
           return std::function<void()>([] {});
         },
         "%1/update.ini ist schreibgeschützt."},
        {"a folder named like the info file",
         [](const std::filesystem::path& program) {
           std::filesystem::create_directory(program / "update.ini");
           return std::function<void()>([] {});
         },
         "%1/update.ini ist keine reguläre Datei."},
        {"a download beyond the limit on file sizes",
         [](const std::filesystem::path&) { return fileSizeLimit(kElf.size() / 2); },
         "%1/.update-staging/download-* kann nicht geschrieben werden: *"},
    };
    // Mismatches are gathered, so one wrong message does not hide those of the later cases.
    QStringList wrong;
    for (const auto& c : cases) {
      Run run("[Settings]\r\nLanguagefile=Deutsch\r\n");
      std::filesystem::copy_file(std::filesystem::path(VANTRELL_PROGRAM_DIR) / "Deutsch.lng",
                                 run.program / "Deutsch.lng");
      run.publish();
      // Comes after Run and publish(), which write files themselves: under the size limit Run
      // could not write the whole plug-in.
      const auto lift = c.block(run.program.path());
      {
        TfrmUpdate window(UpdateWindowEnvironment{run.program.path(), run.desktop});
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(window, "Button1")->isEnabled(), 30000);
      }
      // The size limit holds for the whole process, so it is lifted once the window is gone and
      // before anything else writes a large file.
      lift();
      const QString pattern = QString::fromUtf8(c.expected).replace("%1", QString::fromStdString(run.program.path()));
      // The resulting expression is anchored, so the whole message has to match, and a * does not
      // reach across a slash.
      const QRegularExpression expected(QRegularExpression::wildcardToRegularExpression(pattern));
      // The count is checked first, so errors[0] is read only when it exists.
      if (run.desktop.errors.size() != 1 || !expected.match(run.desktop.errors[0]).hasMatch())
        wrong << QString(c.what) + ": " + run.desktop.errors.join(" | ");
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
  }

  void aLanguageThatIsNotThereLeavesTheWindowInEnglish() {
    Run run("[Settings]\r\nLanguagefile=Klingon\r\n");
    for (const char* language : {"English.lng", "Deutsch.lng"})
      std::filesystem::copy_file(std::filesystem::path(VANTRELL_PROGRAM_DIR) / language, run.program / language);
    // Never shown: the captions are already in place when the constructor returns. No Klingon.lng
    // was copied, and the empty list of errors shows that this raises no message.
    TfrmUpdate window(UpdateWindowEnvironment{run.program.path(), run.desktop});
    QCOMPARE(window.windowTitle(), QString("Update Database"));
    QCOMPARE(child<QPushButton>(window, "Button1")->text(), QString("&Close"));
    QCOMPARE(run.desktop.errors, QStringList());
  }
};

}  // namespace vantrell::test

QTEST_MAIN(vantrell::test::UpdateWindowTest)
#include "update_window_test.moc"
