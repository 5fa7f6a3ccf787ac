// The real desktop layer: its question box, its save dialog, starting a
// program and asking which file kinds have a viewer.
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "gui/common/desktop.h"
#include "gui/common/file_filter.h"
#include "tests/common/temp_dir.h"

using namespace vantrell;
using test::TempDir;

namespace {

using Reply = std::function<void(QMessageBox&)>;

// Runs `act` on the next modal window once it is up. The check keeps trying
// for a while, since the window opens inside the call under test.
template <typename Window>
void whenModal(std::function<void(Window&)> act) {
  // The zero timer only queues the work: the caller registers it first and then makes the call
  // that opens the window, whose own event loop runs it. Steps may capture locals by reference,
  // since that call does not return before the window closes.
  QTimer::singleShot(0, [act] {
    Window* window = nullptr;
    // Up to 200 tries of 10 ms, about two seconds. A modal window of another type casts to null
    // and is waited out too.
    for (int tries = 0; tries < 200 && !window; ++tries) {
      window = qobject_cast<Window*>(QApplication::activeModalWidget());
      if (!window) QTest::qWait(10);
    }
    // A failed check would only leave this lambda, with the call under test possibly still waiting
    // for an answer, so the whole program ends instead.
    if (!window) qFatal("no modal window came up");
    act(*window);
  });
}

void setEnvironment(const char* name, const QByteArray& value) {
  // A null value stands for a variable that was not set; an empty but non-null one is put back as
  // set and empty.
  if (value.isNull())
    qunsetenv(name);
  else
    qputenv(name, value);
}

}  // namespace

// Both types travel through QFETCH columns, so Qt's meta-type system must know them; the macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(vantrell::Answer)

class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void theSaveQuestionCanBeDismissed_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<Answer>("asked");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("Yes") << Reply([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }) << Answer::Yes
                         << true;
    QTest::newRow("No") << Reply([](QMessageBox& box) { box.button(QMessageBox::No)->click(); }) << Answer::No << false;
    QTest::newRow("Escape") << Reply([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }) << Answer::Cancel
                            << false;
    QTest::newRow("close box") << Reply([](QMessageBox& box) { box.close(); }) << Answer::Cancel << false;
  }
  void theSaveQuestionCanBeDismissed() {
    QFETCH(Reply, reply);
    QFETCH(Answer, asked);
    QFETCH(bool, confirmed);
    SystemDesktop desktop;
    QStringList buttons;
    whenModal<QMessageBox>([&](QMessageBox& box) {
      for (QAbstractButton* b : box.buttons()) buttons << b->text().remove('&');
      reply(box);
    });
    QCOMPARE(desktop.ask(nullptr, "Save?"), asked);
    QCOMPARE(buttons, (QStringList{"Yes", "No"}));

    // A plain confirmation has no third way out: dismissing it is No.
    whenModal<QMessageBox>(reply);
    QCOMPARE(desktop.confirm(nullptr, "Delete?"), confirmed);
  }

  // Messages carry file names and servers' answers: a box shows them as they
  // are, never as markup.
  void everyBoxShowsItsMessageAsPlainText() {
    const QString message = "Cannot open <b>a.cmd</b>: <table><tr><td>500 Oops";
    SystemDesktop desktop;
    const std::function<void()> boxes[] = {[&] { desktop.showError(nullptr, message); },
                                           [&] { desktop.confirm(nullptr, message); },
                                           [&] { desktop.ask(nullptr, message); }};
    for (const auto& show : boxes) {
      bool plain = false;
      QString shown;
      // The values are copied out and checked after show() returns: a failing check in here would
      // leave only the lambda, before the box is closed.
      whenModal<QMessageBox>([&](QMessageBox& box) {
        plain = box.textFormat() == Qt::PlainText;
        shown = box.text();
        box.close();
      });
      show();
      QVERIFY(plain);
      QCOMPARE(shown, message);
    }
  }

  void theSaveDialogAsksBeforeReplacingAFile() {
    TempDir folder;
    const auto existing = folder / "Vantrell.cmd";
    test::writeFile(existing, "keep");
    SystemDesktop desktop;
    QString question;
    bool stillOpenAfterNo = false;
    whenModal<QFileDialog>([&](QFileDialog& dialog) {
      // The answer to the question must be queued before accept is called, because accept waits
      // inside the question box until it is answered.
      whenModal<QMessageBox>([&](QMessageBox& box) {
        question = box.text();
        box.button(QMessageBox::No)->click();
      });
      // QFileDialog::accept is protected, so it is called by name; the direct connection runs it
      // at once, and the next line already sees its outcome.
      QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
      stillOpenAfterNo = dialog.isVisible();
      whenModal<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
      QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
    });
    const auto choice = desktop.chooseFileToSave(
        nullptr, {"Save file", "Windows Command (*.cmd)|*.cmd", 1, QString::fromStdString(existing.string())});
    QVERIFY2(question.contains("already exists"), qPrintable(question));
    QVERIFY(stillOpenAfterNo);
    QVERIFY(choice.has_value());
    QCOMPARE(choice->path, existing);
    QCOMPARE(choice->filterIndex, 1);
  }

  // The dialog answers the chosen filter by its text, and it folds runs of
  // blanks, tabs and line breaks in the texts it is given: each position must
  // still come back as itself, whatever blanks the plug-ins' answers hold.
  void everyFilterPositionComesBackAsItself() {
    // The first two entries differ only in their blanks and fold to the same text, "Tab list
    // (*.tab)", so the second has to be told apart, as "Tab list [2] (*.tab)".
    const QString filter = "Tab  list|*.tab|Tab list|*.tab|Text\tfiles|*.txt; *.log|Windows Command (*.cmd)|*.cmd";
    TempDir folder;
    SystemDesktop desktop;
    for (int position = 1; position <= 4; ++position) {
      QString preselected;
      whenModal<QFileDialog>([&](QFileDialog& dialog) {
        preselected = dialog.selectedNameFilter();
        QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
      });
      // new.x does not exist, so accepting raises no question about replacing it. Positions count
      // from 1, while the list from nameFilters counts from 0.
      const auto choice = desktop.chooseFileToSave(
          nullptr, {"Save file", filter, position, QString::fromStdString((folder / "new.x").string())});
      QVERIFY(choice.has_value());
      QCOMPARE(choice->filterIndex, position);
      QCOMPARE(preselected, nameFilters(filter)[position - 1]);
    }
  }

  void startRunsTheProgramInItsFolderOrSaysWhyNot() {
    TempDir folder;
    SystemDesktop desktop;
    const auto missing = desktop.start(folder / "Update");
    // start returns nothing on success and the reason on failure, so value_or turns success into a
    // text that can be compared.
    QCOMPARE(missing.value_or("started"), QString("the file does not exist"));

    test::writeFile(folder / "Update", "#!/bin/sh\npwd > started.txt\n");
    const auto notExecutable = desktop.start(folder / "Update");
    QVERIFY(notExecutable.has_value());
    QVERIFY(!notExecutable->isEmpty());

    std::filesystem::permissions(folder / "Update", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    QCOMPARE(desktop.start(folder / "Update").value_or("started"), QString("started"));
    // The program runs on after start returns, so the check is repeated for a while. The shell
    // creates started.txt before pwd has written to it, which is why the content is compared and
    // not just the file's existence.
    QTRY_VERIFY(std::filesystem::exists(folder / "started.txt") &&
                test::readFile(folder / "started.txt") == folder.path().string() + "\n");
  }

  void aViewerIsWhatTheDesktopRegisteredForTheFileKind() {
    TempDir home;
    std::filesystem::create_directories(home / "config");
    std::filesystem::create_directories(home / "data" / "applications");
    const char* names[] = {"HOME",          "XDG_CONFIG_HOME",     "XDG_DATA_HOME",   "XDG_CONFIG_DIRS",
                           "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION"};
    std::vector<QByteArray> saved;
    for (const char* name : names) saved.push_back(qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
    const QByteArray root = QByteArray::fromStdString(home.path().string());
    // All eight are cleared and only five set again, to places under the temporary folder, so
    // neither the user's own registrations nor the system-wide ones can answer.
    for (const char* name : names) qunsetenv(name);
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CONFIG_DIRS", root + "/none");
    qputenv("XDG_DATA_DIRS", root + "/none");

    SystemDesktop desktop;
    const bool before = desktop.hasViewerFor("help/Vantrell.chm");
    test::writeFile(home / "data" / "applications" / "chmviewer.desktop",
                    "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\n"
                    "MimeType=application/vnd.ms-htmlhelp;\n");
    test::writeFile(home / "config" / "mimeapps.list",
                    "[Default Applications]\napplication/vnd.ms-htmlhelp=chmviewer.desktop\n");
    // The same object is asked again, so its answer must follow the files just written and not be
    // kept from the first call.
    const bool after = desktop.hasViewerFor("help/Vantrell.chm");
    const bool unknownKind = desktop.hasViewerFor("notes.no-such-kind");

    // Restored before the checks, because a failing QVERIFY returns from the function and would
    // leave the changed environment to the rest of the program.
    for (std::size_t i = 0; i < saved.size(); ++i) setEnvironment(names[i], saved[i]);
    QVERIFY(!before);
    QVERIFY(after);
    QVERIFY(!unknownKind);
  }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
