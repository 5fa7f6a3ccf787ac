// How every window looks in each shipped language: each text fits its
// control, no control overlaps another or a group box's frame and title or
// leaves its window, each window fits a 1024 x 768 screen, no two items of a
// menu or controls of a window share an access key, and a language chosen
// from the menu lays the windows out as a start in that language does.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

#include <map>
#include <memory>

#include "core/localisation/resource_strings.h"
#include "gui/common/qt_text.h"
#include "gui/editor/editor_windows.h"
#include "gui/update/update_window.h"
#include "tests/common/temp_dir.h"
#include "tests/gui/common/scripted_desktop.h"

namespace vantrell {
namespace {

constexpr settings::ScreenSize kScreen{1280, 800};
const QSize kSmallScreen{1024, 768};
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

struct UpdateRun {
  explicit UpdateRun(Run& run) : window(UpdateWindowEnvironment{run.folder.path(), run.desktop}) {
    window.findChild<QTimer*>("Timer1")->stop();
  }
  TfrmUpdate window;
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

QString shownText(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

QChar accessKey(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return text[i + 1].toLower();
    ++i;
  }
  return {};
}

// The room a control gives its own text, and that text as shown.
struct TextRoom {
  QString text;
  int width = 0;
};

// A button's text has the room its style gives the contents.
TextRoom buttonTextRoom(QAbstractButton* button, QStyle::SubElement contents) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  return TextRoom{shownText(button->text()), button->style()->subElementRect(contents, &option, button).width()};
}

std::optional<TextRoom> textRoom(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap() && !label->text().isEmpty())
    return TextRoom{label->buddy() ? shownText(label->text()) : label->text(), label->contentsRect().width()};
  if (auto* check = qobject_cast<QCheckBox*>(widget); check && !check->text().isEmpty())
    return buttonTextRoom(check, QStyle::SE_CheckBoxContents);
  if (auto* button = qobject_cast<QPushButton*>(widget); button && !button->text().isEmpty())
    return buttonTextRoom(button, QStyle::SE_PushButtonContents);
  if (auto* group = qobject_cast<QGroupBox*>(widget); group && !group->title().isEmpty())
    return TextRoom{group->title().trimmed(), group->width() - 16};
  return std::nullopt;
}

// What a person would see wrong in one window, one line each.
QString layoutFaults(QWidget* window) {
  QString faults;
  const QString where = window->objectName() + ": ";
  const QSize size = window->frameGeometry().size();
  if (size.width() > kSmallScreen.width() || size.height() > kSmallScreen.height())
    faults += where + QString("%1 x %2 is larger than the screen\n").arg(size.width()).arg(size.height());
  const QList<QWidget*> controls = shownControls(window);
  for (QWidget* widget : controls) {
    const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
    // A picture may run a pixel or two under the frame of the page it fills.
    if (!window->rect().adjusted(-2, -2, 2, 2).contains(inWindow))
      faults += where + widget->objectName() + " lies outside the window\n";
    if (auto* group = qobject_cast<QGroupBox*>(widget->parentWidget());
        group && !group->contentsRect().contains(widget->geometry()))
      faults += where + widget->objectName() + " lies on the frame or title of " + group->objectName() + "\n";
    const auto room = textRoom(widget);
    if (!room) continue;
    const int needed = widget->fontMetrics().horizontalAdvance(room->text);
    if (needed > room->width)
      faults += where + widget->objectName() +
                QString(": \"%1\" needs %2 pixels, has %3\n").arg(room->text).arg(needed).arg(room->width);
    if (!qobject_cast<QLabel*>(widget)) continue;
    const QRect text(widget->pos(), QSize(std::min(needed, widget->width()), widget->height()));
    for (QWidget* other : controls)
      if (other != widget && other->parentWidget() == widget->parentWidget() && other->geometry().intersects(text))
        faults += where + widget->objectName() + " runs into " + other->objectName() + "\n";
  }
  for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
    if (inOtherWindow(header, window)) continue;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < header->count(); ++c) {
      const QString caption = header->model()->headerData(c, header->orientation()).toString();
      const int needed = header->fontMetrics().horizontalAdvance(caption) + 2 * margin;
      if (needed > header->sectionSize(c))
        faults += where + header->parentWidget()->objectName() +
                  QString(" column %1: \"%2\" needs %3 pixels, has %4\n")
                      .arg(c)
                      .arg(caption)
                      .arg(needed)
                      .arg(header->sectionSize(c));
    }
  }
  return faults;
}

// The texts that share one access key, named by what carries them.
using AccessKeys = std::map<QChar, QStringList>;

void addKey(AccessKeys& keys, const QString& who, const QString& text) {
  if (const QChar key = accessKey(text); !key.isNull()) keys[key] << who;
}

QStringList clashes(const AccessKeys& keys) {
  QStringList found;
  for (const auto& [key, who] : keys)
    if (who.size() > 1) found << QString(key) + ": " + who.join(", ");
  return found;
}

// Each menu, and each window's own controls with the main menu's titles:
// the clashes in each, by where they are.
std::map<QString, QStringList> accessKeyClashes(const std::vector<QWidget*>& windows) {
  std::map<QString, QStringList> found;
  for (QWidget* window : windows) {
    AccessKeys own;
    for (QWidget* widget : shownControls(window)) {
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) addKey(own, widget->objectName(), button->text());
      if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
        addKey(own, widget->objectName(), label->text());
      if (auto* group = qobject_cast<QGroupBox*>(widget)) addKey(own, widget->objectName(), group->title());
    }
    for (QTabBar* tabs : window->findChildren<QTabBar*>())
      for (int t = 0; t < tabs->count(); ++t) addKey(own, "tab " + QString::number(t), tabs->tabText(t));
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
      for (QAction* title : main->menuBar()->actions())
        if (title->isVisible()) addKey(own, title->menu()->objectName(), title->text());
    }
    found[window->objectName()] = clashes(own);
    for (QMenu* menu : window->findChildren<QMenu*>()) {
      AccessKeys items;
      for (QAction* item : menu->actions())
        if (item->isVisible() && !item->isSeparator())
          addKey(items, item->menu() ? item->menu()->objectName() : item->objectName(), item->text());
      found[menu->objectName()] = clashes(items);
    }
  }
  return found;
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

std::vector<QWidget*> everyWindow(Run& run, UpdateRun& update) {
  std::vector<QWidget*> windows = run.editorWindows();
  windows.push_back(&update.window);
  return windows;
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
  void everyTextFitsAndEveryControlHasItsPlaceInEveryLanguage() {
    QString faults;
    for (const char* language : kLanguages) {
      Run run(language);
      UpdateRun update(run);
      const std::vector<QWidget*> windows = everyWindow(run, update);
      showAll(windows);
      for (QWidget* window : windows) faults += layoutFaults(window).replace("\n", QString(" (") + language + ")\n");
      // The Add/Edit dialog's button takes either caption.
      for (const ResourceString& caption : {res::kAddButtonCaption, res::kSaveChangeButtonCaption}) {
        run.windows->frmAdd->prepare("", toQt(LoadResString(caption)));
        faults += layoutFaults(run.windows->frmAdd).replace("\n", QString(" (") + language + ")\n");
      }
    }
    if (!faults.isEmpty()) qWarning("%s", qPrintable(faults));
    QVERIFY(faults.isEmpty());
  }

  // The English texts are given, and give the Edit menu and the Edit button
  // one access key ("&Edit"); no other two items share one, in any language.
  void noTranslationGivesTwoItemsOneAccessKey() {
    const QString givenWhere = "frmMain";
    const QString givenClash = "e: bttnEdit, Edit1";
    QString faults;
    for (const char* language : kLanguages) {
      Run run(language);
      UpdateRun update(run);
      const bool english = std::string_view(language) == "English";
      for (const auto& [where, clashesThere] : accessKeyClashes(everyWindow(run, update)))
        for (const QString& clash : clashesThere)
          if (!english || where != givenWhere || clash != givenClash)
            faults += QString("%1 in %2: %3\n").arg(language, where, clash);
    }
    if (!faults.isEmpty()) qWarning("%s", qPrintable(faults));
    QVERIFY(faults.isEmpty());
  }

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
          if (!seen.count(control))
            faults += QString("%1 to %2: %3 is not shown, at a start %4\n").arg(from, to, control, place);
          else if (seen.at(control) != place)
            faults += QString("%1 to %2: %3 is %4, at a start %5\n").arg(from, to, control, seen.at(control), place);
        for (const auto& [control, place] : seen)
          if (!atStart[to].count(control))
            faults += QString("%1 to %2: %3 is %4, at a start not shown\n").arg(from, to, control, place);
      }
    if (!faults.isEmpty()) qWarning("%s", qPrintable(faults));
    QVERIFY(faults.isEmpty());
  }
};

}  // namespace vantrell

QTEST_MAIN(vantrell::LanguageLayoutTest)
#include "language_layout_test.moc"
