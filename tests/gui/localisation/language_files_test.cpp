// The shipped language files against the real windows: every key reaches a
// real property or resource string, every file words every message (English.lng
// as the program does), and English.lng covers every visible text.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QtTest>

#include <map>
#include <set>

#include "core/base/version.h"
#include "core/localisation/ini_file.h"
#include "core/localisation/resource_strings.h"
#include "core/localisation/str_utils.h"
#include "gui/localisation/window_components.h"
#include "gui/update/update_window.h"
#include "tests/gui/editor/editor_fixture.h"

namespace vantrell {
namespace {

// The two tests follow the same key grammar in opposite directions. reaches() takes a key from a
// file and walks a window's component tree down to a property, setting nothing on the way.
// visibleTexts() starts from the Qt widgets and builds the key that would set each text, which is
// then looked up in English.lng. Sections are matched by the ClassName() of the root that
// windowComponents() makes for a window, and each test builds its own EveryWindow to supply the
// windows. The key forms built in one direction have to stay those parsed in the other.
const std::filesystem::path kProgramDir = VANTRELL_PROGRAM_DIR;
const char* const kShipped[] = {"English.lng", "Deutsch.lng",
                                "Fran\xC3\xA7"
                                "ais.lng",
                                "Nederlands.lng"};

// Whether a key leads to a property of the model the way a translation walks it.
bool reaches(Persistent& object, std::string_view path, std::string_view value, std::string& why) {
  // One step per call: the part before the first dot is resolved here and the rest handed down. A
  // property is looked for before an owned component or child control, so it wins where both bear
  // the name.
  const std::string_view head = TextBefore('.', path);
  const std::string_view tail = TextAfter('.', path);
  if (const Property* property = object.FindProperty(head)) {
    switch (property->kind) {
      // The value has to equal a member name exactly, and the key has to end here. This is the one
      // failure that fills why; the others leave it as it was.
      case PropertyKind::Enumeration:
        for (const std::string& member : property->members)
          if (member == value) return tail.empty();
        why = "no member " + std::string(value);
        return false;
      case PropertyKind::Object: {
        Persistent* held = property->object();
        if (!held) return false;
        if (held->AsStringList()) return tail == "Strings";
        if (Collection* collection = held->AsCollection()) {
          // A tail of Items(2).Caption is cut at the dot to Items(2), loses its closing bracket,
          // and leaves 2 after the opening one. Item(2) is then searched for Caption.
          const std::string index(TextAfter('(', TextBefore(')', TextBefore('.', tail))));
          // An empty index becomes SIZE_MAX, which fails the count check before Item() is called.
          const std::size_t i = index.empty() ? SIZE_MAX : std::stoul(index);
          return i < collection->Count() && reaches(*collection->Item(i), TextAfter('.', tail), value, why);
        }
        return reaches(*held, tail, value, why);
      }
      case PropertyKind::Other:
        return false;
      // For the remaining kinds the value plays no part: it is enough that the key ends at the
      // property.
      default:
        return tail.empty();
    }
  }
  Component* component = object.AsComponent();
  if (!component) return false;
  if (Component* owned = component->FindComponent(head)) return reaches(*owned, tail, value, why);
  if (Component* child = FindChildControl(component, head)) return reaches(*child, tail, value, why);
  return false;
}

// The texts a person sees, by the key that sets each.
std::map<std::string, QString> visibleTexts(QWidget* window) {
  std::map<std::string, QString> texts;
  texts["Caption"] = window->windowTitle();
  const auto keyOf = [window](QObject* object) {
    std::string key = object->objectName().toStdString();
    // Controls inside frameVantrell1 are reached through the frame, so its Label1 becomes
    // frameVantrell1.Label1. The search starts at the parent, so the frame's own key gets no
    // prefix.
    for (QObject* up = object->parent(); up && up != window; up = up->parent())
      if (up->objectName() == "frameVantrell1") key = "frameVantrell1." + key;
    return key;
  };
  for (QObject* object : window->findChildren<QObject*>()) {
    const QString name = object->objectName();
    if (name.isEmpty() || name.startsWith("qt_")) continue;
    // A dialog parented to this window has a section of its own. A QMenu is a popup and so also
    // reports isWindow(), yet its title belongs to this window.
    if (auto* w = qobject_cast<QWidget*>(object); w && w->isWindow() && !qobject_cast<QMenu*>(w)) continue;
    bool inOtherWindow = false;
    // findChildren() goes all the way down, so what lies inside such a dialog has to be left out
    // too.
    for (QObject* up = object->parent(); up && up != window; up = up->parent())
      if (auto* w = qobject_cast<QWidget*>(up); w && w->isWindow() && !qobject_cast<QMenu*>(w)) inOtherWindow = true;
    if (inOtherWindow) continue;
    QString caption;
    if (auto* label = qobject_cast<QLabel*>(object)) caption = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(object)) caption = button->text();
    if (auto* group = qobject_cast<QGroupBox*>(object)) caption = group->title();
    if (auto* menu = qobject_cast<QMenu*>(object)) caption = menu->title();
    // An action that opens a submenu is passed over because the QMenu itself already gives that
    // title.
    if (auto* action = qobject_cast<QAction*>(object);
        action && !action->isSeparator() && action->isVisible() && !action->menu())
      caption = action->text();
    // QTabWidget keeps its pages in an inner stacked widget, which makes the tab widget the page's
    // grandparent. The tab's text replaces a caption found above.
    if (auto* page = qobject_cast<QWidget*>(object); page && page->parentWidget())
      if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()))
        if (tabs->indexOf(page) >= 0) caption = tabs->tabText(tabs->indexOf(page));
    if (!caption.isEmpty() && caption != "?") texts[keyOf(object) + ".Caption"] = caption;
    if (auto* widget = qobject_cast<QWidget*>(object); widget && !widget->toolTip().isEmpty())
      texts[keyOf(object) + ".Hint"] = widget->toolTip();
    if (auto* view = qobject_cast<QAbstractItemView*>(object); view && view->model())
      for (int c = 0; c < view->model()->columnCount(); ++c)
        texts[keyOf(object) + ".Columns.Items(" + std::to_string(c) + ").Caption"] =
            view->model()->headerData(c, Qt::Horizontal).toString();
  }
  return texts;
}

// The editor's five windows and the update window, as one program folder has them.
struct EveryWindow {
  // Stopped at once, so that its timeout cannot act on the update window while a test looks at it.
  EveryWindow() { update.findChild<QTimer*>("Timer1")->stop(); }

  std::vector<QWidget*> all() {
    return {&editor.main(),
            editor.windows->frmAdd,
            editor.windows->AboutBox,
            editor.windows->frmFromDatabase,
            editor.windows->frmToDatabase,
            &update};
  }

  // Declared before update, which is built from this editor's folder and desktop.
  test::Editor editor;
  TfrmUpdate update{UpdateWindowEnvironment{editor.folder.path(), editor.desktop}};
};

// Quotes a text as a language file does, for the list of lacking keys: It's, a line break and ok
// become 'It''s'#10'ok'.
std::string encoded(const QString& text) {
  std::string out = "'";
  for (char c : text.toStdString()) {
    if (c == '\n') {
      out += "'#10'";
    } else {
      out += c;
      if (c == '\'') out += '\'';
    }
  }
  return out + "'";
}

}  // namespace

class LanguageFilesTest : public QObject {
  Q_OBJECT
 private slots:
  void everyKeyReachesAPropertyOrResourceString() {
    EveryWindow windows;
    std::map<std::string, std::unique_ptr<Component>> roots;
    for (QWidget* window : windows.all()) {
      auto root = windowComponents(window);
      // std::move() is only a cast here; root gives up its component when the assignment runs,
      // after ClassName() has been read.
      roots[root->ClassName()] = std::move(root);
    }
    std::map<std::uint32_t, std::string_view> known;
    for (const ResourceString& resource : allResourceStrings()) known[resource.id] = resource.text;
    for (const char* name : kShipped) {
      const std::filesystem::path path = kProgramDir / name;
      QVERIFY2(std::filesystem::exists(path), name);
      const std::string bytes = test::readFile(path);
      QVERIFY2(!bytes.starts_with("\xEF\xBB\xBF"), name);
      QVERIFY2(isValidUtf8(bytes), name);
      const TbsINIFile file(path);
      std::set<std::uint32_t> seen;
      for (const auto& section : file.Sections()) {
        if (section.name == "ResourceStrings") {
          for (const auto& entry : section.entries) {
            // The number before the underscore identifies the message: 2_Error gives 2, and the
            // name after it is not compared.
            const std::uint32_t id = static_cast<std::uint32_t>(std::stoul(std::string(TextBefore('_', entry.key))));
            // Settled before known[id] is used, since operator[] would add an empty text under an
            // unknown number.
            QVERIFY2(known.count(id), (std::string(name) + ": " + entry.key).c_str());
            QVERIFY2(!DecodeValue(entry.value).empty(), (std::string(name) + ": " + entry.key).c_str());
            if (std::string_view(name) == "English.lng")
              QVERIFY2(DecodeValue(entry.value) == known[id],
                       ("English.lng words " + entry.key + " otherwise").c_str());
            seen.insert(id);
          }
          continue;
        }
        // Has to come before roots[section.name], which would add a null root for an unknown
        // section and then dereference it.
        QVERIFY2(roots.count(section.name), (std::string(name) + ": [" + section.name + "]").c_str());
        for (const auto& entry : section.entries) {
          std::string why;
          const bool reached = reaches(*roots[section.name], entry.key, entry.value, why);
          const std::string where = std::string(name) + ": [" + section.name + "] " + entry.key + " " + why;
          QVERIFY2(reached, where.c_str());
          // A window's text may be empty if written as ''; another quoted value has to decode to
          // some text.
          if (entry.value.starts_with("'") && entry.value != "''")
            QVERIFY2(!DecodeValue(entry.value).empty(), where.c_str());
        }
      }
      // A translation made elsewhere may leave a new message to the English
      // built in; the files we ship word every one.
      std::string missing;
      for (const auto& [id, text] : known)
        if (!seen.count(id)) missing += " " + std::to_string(id);
      QVERIFY2(missing.empty(), (std::string(name) + " lacks" + missing).c_str());
    }
  }

  void englishCoversEveryVisibleText() {
    EveryWindow windows;
    const TbsINIFile english(kProgramDir / "English.lng");
    std::string missing;
    for (QWidget* window : windows.all()) {
      const std::string section = windowComponents(window)->ClassName();
      for (const auto& [key, text] : visibleTexts(window)) {
        // Texts built from the version at start-up, and web addresses, are no language's.
        if (text.contains(kProgramVersion) || text.startsWith("http")) continue;
        // The default "\x01" tells a key that is absent from one that is present with an empty
        // value.
        if (english.ReadString(section, key, "\x01") == "\x01")
          missing += "[" + section + "] " + key + "=" + encoded(text) + "\n";
      }
    }
    // The gaps of all windows are gathered and printed as lines in the file's own form before the
    // test fails, so one run shows the whole list.
    if (!missing.empty()) qWarning("English.lng lacks:\n%s", missing.c_str());
    QVERIFY(missing.empty());
  }
};

}  // namespace vantrell

QTEST_MAIN(vantrell::LanguageFilesTest)
#include "language_files_test.moc"
