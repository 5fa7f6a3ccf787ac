// How every window looks in each shipped language: a language chosen from the
// menu lays the windows out as a start in that language does.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <map>
#include <memory>

#include "gui/editor/editor_windows.h"
#include "tests/common/temp_dir.h"
#include "tests/gui/common/scripted_desktop.h"

namespace vantrell {
namespace {

constexpr settings::ScreenSize kScreen{1280, 800};
const char* const kLanguages[] = {"English", "Deutsch",
                                  "Fran\xC3\xA7"
                                  "ais",
                                  "Nederlands"};

// The editor and the update window over a program folder holding every
// shipped language file, started in one language.
struct Run {
  explicit Run(const char* language) {
    for (const char* name : kLanguages)
      std::filesystem::copy_file(std::filesystem::path(VANTRELL_PROGRAM_DIR) / (std::string(name) + ".lng"),
                                 folder / (std::string(name) + ".lng"));
    test::writeFile(folder / "Vantrell.ini", std::string("[Settings]\r\nLanguagefile=") + language + "\r\n");
    windows = std::make_unique<EditorWindows>(EditorEnvironment{folder.path(), desktop, kScreen});
  }

  std::vector<QWidget*> editorWindows() {
    return {&windows->frmMain, windows->frmAdd, windows->AboutBox, windows->frmFromDatabase, windows->frmToDatabase};
  }

  void choose(const char* language) {
    for (QAction* item : windows->frmMain.menuBar()->actions().at(2)->menu()->actions())
      if (item->text() == QString::fromUtf8(language)) return item->trigger();
    qFatal("no language item %s", language);
  }

  test::TempDir folder;
  test::ScriptedDesktop desktop;
  std::unique_ptr<EditorWindows> windows;
};

bool inOtherWindow(const QWidget* widget, const QWidget* window) {
  for (const QWidget* up = widget; up && up != window; up = up->parentWidget())
    if (up->isWindow() && !qobject_cast<const QMenu*>(up)) return true;
  return false;
}

// The named controls a person sees in the window, in no other window.
QList<QWidget*> shownControls(QWidget* window) {
  QList<QWidget*> shown;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    const QString name = widget->objectName();
    if (name.isEmpty() || name.startsWith("qt_") || qobject_cast<QMenu*>(widget)) continue;
    if (inOtherWindow(widget, window) || !widget->isVisibleTo(window)) continue;
    shown << widget;
  }
  return shown;
}

// Where each named control of the windows is, with its text.
std::map<QString, QString> placesAndTexts(const std::vector<QWidget*>& windows) {
  std::map<QString, QString> all;
  for (QWidget* window : windows)
    for (QWidget* widget : shownControls(window)) {
      const QRect r(widget->mapTo(window, QPoint(0, 0)), widget->size());
      QString text;
      if (auto* label = qobject_cast<QLabel*>(widget)) {
        // An empty label shows nothing, whatever its size.
        if (label->text().isEmpty()) continue;
        text = label->text();
      }
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
      if (auto* group = qobject_cast<QGroupBox*>(widget)) text = group->title();
      all[window->objectName() + "." + widget->objectName()] =
          QString("%1,%2 %3x%4 %5").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(text);
    }
  return all;
}

void showAll(const std::vector<QWidget*>& windows) {
  for (QWidget* window : windows) window->show();
  // The About box and the header frame settle their sizes once shown.
  QCoreApplication::processEvents();
}

}  // namespace

class LanguageLayoutTest : public QObject {
  Q_OBJECT
 private slots:
  void aLanguageChosenFromTheMenuLooksAsAStartInIt() {
    std::map<std::string, std::map<QString, QString>> atStart;
    for (const char* language : kLanguages) {
      Run run(language);
      showAll(run.editorWindows());
      atStart[language] = placesAndTexts(run.editorWindows());
    }
    QString faults;
    for (const char* from : kLanguages)
      for (const char* to : kLanguages) {
        if (std::string_view(from) == to) continue;
        Run run(from);
        showAll(run.editorWindows());
        run.choose(to);
        QCoreApplication::processEvents();
        const auto seen = placesAndTexts(run.editorWindows());
        for (const auto& [control, place] : atStart[to])
          if (seen.count(control) && seen.at(control) != place)
            faults += QString("%1 to %2: %3 is %4, at a start %5\n").arg(from, to, control, seen.at(control), place);
      }
    if (!faults.isEmpty()) qWarning("%s", qPrintable(faults));
    QVERIFY(faults.isEmpty());
  }
};

}  // namespace vantrell

QTEST_MAIN(vantrell::LanguageLayoutTest)
#include "language_layout_test.moc"
