#include "gui/localisation/window_components.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "gui/common/label_caption.h"
#include "gui/common/qt_text.h"
#include "gui/common/window_size.h"

namespace vantrell {
namespace {

using Names = std::vector<std::string>;

// The font of a widget as the object behind its Font property.
class FontObject : public Persistent {
 public:
  explicit FontObject(QWidget* widget) : Persistent({"TFont", "TGraphicsObject", "TPersistent", "TObject"}) {
    QPointer<QWidget> w(widget);
    AddProperty(stringProperty("Name", [w](const std::string& name) {
      if (!w) return;
      // The widget's font can't be edited in place, so a copy is changed and set back. Starting
      // from the present font keeps the size when only the name is written, and the other way
      // round.
      QFont font = w->font();
      font.setFamily(toQt(name));
      w->setFont(font);
    }));
    AddProperty(integerProperty("Size", [w](std::int32_t size) {
      // QFont needs a point size above zero; for other values the present size stays.
      if (!w || size <= 0) return;
      QFont font = w->font();
      font.setPointSize(size);
      w->setFont(font);
    }));
  }
};

// The header over a view's columns: every kind of view keeps it as a direct
// child lying across.
QHeaderView* columnHeader(const QAbstractItemView& view) {
  // Deeper headers are left out because they may belong to a view nested inside this one. A table
  // also has a vertical header, hence the test of orientation; a view without column header gives
  // null.
  for (auto* header : view.findChildren<QHeaderView*>(Qt::FindDirectChildrenOnly))
    if (header->orientation() == Qt::Horizontal) return header;
  return nullptr;
}

// One column of a list view: its header caption and width.
class ColumnItem : public Persistent {
 public:
  ColumnItem(QAbstractItemView* view, int column)
      : Persistent({"TListColumn", "TCollectionItem", "TPersistent", "TObject"}) {
    QPointer<QAbstractItemView> v(view);
    AddProperty(stringProperty("Caption", [v, column](const std::string& caption) {
      // A tree widget keeps its captions in its header item. Other views are written through their
      // model, and one that takes no header data keeps its caption.
      if (auto* tree = qobject_cast<QTreeWidget*>(v.data()))
        tree->headerItem()->setText(column, toQt(caption));
      else if (v && v->model())
        v->model()->setHeaderData(column, Qt::Horizontal, toQt(caption));
    }));
    AddProperty(integerProperty("Width", [v, column](std::int32_t width) {
      if (QHeaderView* header = v ? columnHeader(*v) : nullptr) header->resizeSection(column, width);
    }));
  }
};

// The columns of a view, counted afresh from its model at each call, while the column objects are
// made only when first asked for.
class ColumnsCollection : public Collection {
 public:
  explicit ColumnsCollection(QAbstractItemView* view)
      : Collection({"TListColumns", "TCollection", "TPersistent", "TObject"}), view_(view) {}
  std::size_t Count() const override {
    return view_ && view_->model() ? static_cast<std::size_t>(view_->model()->columnCount()) : 0;
  }
  Persistent* Item(std::size_t index) override {
    // Asking for index 2 first grows the list to three slots and fills only the last. The slots
    // hold pointers, so items handed out earlier stay valid when the vector grows.
    if (items_.size() <= index) items_.resize(index + 1);
    if (!items_[index]) items_[index] = std::make_unique<ColumnItem>(view_.data(), static_cast<int>(index));
    return items_[index].get();
  }

 private:
  QPointer<QAbstractItemView> view_;
  std::vector<std::unique_ptr<ColumnItem>> items_;
};

// The class name after the last "::": "vantrell::TfrmMain" has it at 8, so the name from 10 on,
// "TfrmMain", is returned. A name without "::" comes back whole.
std::string stripNamespace(const char* qtClassName) {
  std::string name = qtClassName;
  const auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// A class of our own ("TfrmMain", "TframeVantrell") rather than one of Qt's.
bool isOwnClass(const std::string& name) { return name.size() > 1 && name[0] == 'T'; }

// Qt counts a popup menu as a window too; menus are excepted here so that they stay part of the
// window they hang in.
bool isSeparateWindow(const QObject* object) {
  const auto* widget = qobject_cast<const QWidget*>(object);
  return widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget);
}

// Labels, item views and other Qt controls derive from QFrame as well, so the class name must also
// begin with "T". The name comes from the meta-object, so a frame class needs Q_OBJECT; without it
// the name of its base is seen and it is not taken for a frame.
bool isFrame(const QObject* object) {
  return qobject_cast<const QFrame*>(object) && !isSeparateWindow(object) &&
         isOwnClass(stripNamespace(object->metaObject()->className()));
}

Names withAncestors(std::initializer_list<const char*> own, std::initializer_list<const char*> base) {
  Names names(own.begin(), own.end());
  names.insert(names.end(), base.begin(), base.end());
  return names;
}

// The class names an object answers to, from the most specific to "TObject". The first matching
// test wins, so order counts: windows and frames come before the single controls, and the plain
// widget test comes last because it is true of every control. Actions split by object name: one
// beginning with "act" is a "TAction", the others are "TMenuItem".
Names classNamesOf(const QObject* object) {
  const std::string own = stripNamespace(object->metaObject()->className());
  const auto control = {"TControl", "TComponent", "TPersistent", "TObject"};
  const auto windowed = {"TWinControl", "TControl", "TComponent", "TPersistent", "TObject"};
  Names names;
  if (isSeparateWindow(object))
    names = withAncestors({"TForm", "TCustomForm", "TScrollingWinControl"}, windowed);
  else if (isFrame(object))
    names = withAncestors({"TFrame", "TCustomFrame", "TScrollingWinControl"}, windowed);
  else if (qobject_cast<const QLabel*>(object))
    names = withAncestors({"TLabel", "TCustomLabel", "TGraphicControl"}, control);
  else if (qobject_cast<const QCheckBox*>(object))
    names = withAncestors({"TCheckBox", "TCustomCheckBox", "TButtonControl"}, windowed);
  else if (qobject_cast<const QRadioButton*>(object))
    names = withAncestors({"TRadioButton", "TButtonControl"}, windowed);
  else if (qobject_cast<const QPushButton*>(object))
    names = withAncestors({"TButton", "TButtonControl"}, windowed);
  else if (qobject_cast<const QToolButton*>(object))
    names = withAncestors({"TSpeedButton", "TGraphicControl"}, control);
  else if (qobject_cast<const QLineEdit*>(object))
    names = withAncestors({"TEdit", "TCustomEdit"}, windowed);
  else if (qobject_cast<const QComboBox*>(object))
    names = withAncestors({"TComboBox", "TCustomComboBox"}, windowed);
  else if (qobject_cast<const QAbstractSpinBox*>(object))
    names = withAncestors({"TSpinEdit", "TCustomEdit"}, windowed);
  else if (qobject_cast<const QGroupBox*>(object))
    names = withAncestors({"TGroupBox", "TCustomGroupBox"}, windowed);
  else if (qobject_cast<const QTabWidget*>(object))
    names = withAncestors({"TPageControl"}, windowed);
  else if (qobject_cast<const QAbstractItemView*>(object))
    names = withAncestors({"TListView", "TCustomListView"}, windowed);
  else if (qobject_cast<const QProgressBar*>(object))
    names = withAncestors({"TProgressBar"}, windowed);
  else if (qobject_cast<const QTextEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object))
    names = withAncestors({"TMemo", "TCustomMemo", "TCustomEdit"}, windowed);
  else if (qobject_cast<const QMenuBar*>(object))
    names = withAncestors({"TMainMenu", "TMenu"}, {"TComponent", "TPersistent", "TObject"});
  else if (qobject_cast<const QMenu*>(object))
    names = withAncestors({"TMenuItem"}, {"TComponent", "TPersistent", "TObject"});
  else if (qobject_cast<const QAction*>(object))
    names = object->objectName().startsWith("act")
                ? withAncestors({"TAction", "TCustomAction"}, {"TComponent", "TPersistent", "TObject"})
                : withAncestors({"TMenuItem"}, {"TComponent", "TPersistent", "TObject"});
  else if (object->isWidgetType())
    names = withAncestors({"TPanel", "TCustomPanel"}, windowed);
  else
    names = {"TComponent", "TPersistent", "TObject"};
  if (isOwnClass(own) && own != names.front()) names.insert(names.begin(), own);
  return names;
}

// The tab page a widget is, when it is one: its tab widget and position.
QTabWidget* tabWidgetOfPage(QWidget* page) {
  // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
  // grandparent. A page of a stack used by itself gives null, as does a widget without parent.
  auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
  return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

class WidgetComponent : public Component {
 public:
  WidgetComponent(QObject* object, Component* owner)
      : Component(object->objectName().toStdString(), classNamesOf(object), owner), object_(object) {
    if (auto* widget = qobject_cast<QWidget*>(object)) {
      // Must agree with classNamesOf, which lists labels and tool buttons as "TGraphicControl".
      // collect relies on it: only a windowed control becomes the parent of what lies below it.
      SetWindowed(!qobject_cast<QLabel*>(widget) && !qobject_cast<QToolButton*>(widget));
      if (isSeparateWindow(widget)) SetRootKind(RootKind::Form);
      if (isFrame(widget)) SetRootKind(RootKind::Frame);
    }
  }

 protected:
  void PublishProperties() override {
    // An object that is neither widget nor action, or has been deleted meanwhile, publishes
    // nothing.
    if (auto* widget = qobject_cast<QWidget*>(object_.data()))
      addWidgetProperties(widget);
    else if (auto* action = qobject_cast<QAction*>(object_.data()))
      addActionProperties(action);
  }

 private:
  void addWidgetProperties(QWidget* widget) {
    QPointer<QWidget> w(widget);
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
      addActionProperties(menu->menuAction());
      return;
    }
    AddProperty(integerProperty("Left", [w](std::int32_t v) {
      if (w) w->move(v, w->y());
    }));
    AddProperty(integerProperty("Top", [w](std::int32_t v) {
      if (w) w->move(w->x(), v);
    }));
    AddProperty(integerProperty("Width", [w](std::int32_t v) {
      if (w) w->resize(sizeWithinDesktop(*w, v, w->height()));
    }));
    AddProperty(integerProperty("Height", [w](std::int32_t v) {
      if (w) w->resize(sizeWithinDesktop(*w, w->width(), v));
    }));
    AddProperty(booleanProperty("Visible", [w](bool v) {
      if (w) w->setVisible(v);
    }));
    AddProperty(booleanProperty("Enabled", [w](bool v) {
      if (w) w->setEnabled(v);
    }));
    AddProperty(stringProperty("Hint", [w](const std::string& v) {
      if (w) w->setToolTip(toQt(v));
    }));
    font_ = std::make_unique<FontObject>(widget);
    AddProperty(objectProperty("Font", [this] { return font_.get(); }));

    if (widget->isWindow()) {
      AddProperty(stringProperty("Caption", [w](const std::string& v) {
        if (w) w->setWindowTitle(toQt(v));
      }));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      QPointer<QLabel> l(label);
      AddProperty(stringProperty("Caption", [l](const std::string& v) {
        if (l) setCaption(*l, toQt(v));
      }));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      QPointer<QAbstractButton> b(button);
      AddProperty(stringProperty("Caption", [b](const std::string& v) {
        if (b) b->setText(toQt(v));
      }));
      AddProperty(booleanProperty("Checked", [b](bool v) {
        if (b && b->isCheckable()) b->setChecked(v);
      }));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      QPointer<QGroupBox> g(group);
      AddProperty(stringProperty("Caption", [g](const std::string& v) {
        if (g) g->setTitle(toQt(v));
      }));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      QPointer<QLineEdit> e(edit);
      AddProperty(stringProperty("Text", [e](const std::string& v) {
        if (e) e->setText(toQt(v));
      }));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      QPointer<QComboBox> c(combo);
      AddProperty(stringProperty("Text", [c](const std::string& v) {
        if (c) c->isEditable() ? c->setEditText(toQt(v)) : c->setCurrentText(toQt(v));
      }));
      items_ = std::make_unique<StringList>([c](const std::vector<std::string>& lines) {
        if (!c) return;
        const QString text = c->currentText();
        c->clear();
        for (const std::string& line : lines) c->addItem(toQt(line));
        if (c->isEditable()) c->setEditText(text);
      });
      AddProperty(objectProperty("Items", [this] { return items_.get(); }));
    } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
      columns_ = std::make_unique<ColumnsCollection>(view);
      AddProperty(objectProperty("Columns", [this] { return columns_.get(); }));
    } else if (tabWidgetOfPage(widget)) {
      AddProperty(stringProperty("Caption", [w](const std::string& v) {
        if (!w) return;
        if (QTabWidget* tabs = tabWidgetOfPage(w)) tabs->setTabText(tabs->indexOf(w), toQt(v));
      }));
    }
  }

  // Serves both plain actions and menus, the latter through their menuAction().
  void addActionProperties(QAction* action) {
    QPointer<QAction> a(action);
    AddProperty(stringProperty("Caption", [a](const std::string& v) {
      if (a) a->setText(toQt(v));
    }));
    AddProperty(stringProperty("Hint", [a](const std::string& v) {
      if (!a) return;
      a->setToolTip(toQt(v));
      // Menus don't show tool tips by default, so the hint is also given as the status tip, which
      // a status bar shows while the entry is highlighted.
      a->setStatusTip(toQt(v));
    }));
    AddProperty(booleanProperty("Visible", [a](bool v) {
      if (a) a->setVisible(v);
    }));
    AddProperty(booleanProperty("Enabled", [a](bool v) {
      if (a) a->setEnabled(v);
    }));
    AddProperty(booleanProperty("Checked", [a](bool v) {
      if (a && a->isCheckable()) a->setChecked(v);
    }));
  }

  QPointer<QObject> object_;
  // Filled while properties are published, and null where they don't apply: font_ for widgets
  // other than menus, items_ for combo boxes, columns_ for item views.
  std::unique_ptr<FontObject> font_;
  std::unique_ptr<StringList> items_;
  std::unique_ptr<ColumnsCollection> columns_;
};

// Qt names its own inner parts with "qt_", such as a scroll area's viewport. These and unnamed
// objects get no component, but collect still looks below them.
bool isNamed(const QObject* object) {
  const QString name = object->objectName();
  return !name.isEmpty() && !name.startsWith("qt_");
}

// Named objects below object become components of owner; a frame owns what
// lies inside it, and each control is a child of the nearest control above it.
void collect(QObject* object, Component& owner, Component* parentControl) {
  for (QObject* child : object->children()) {
    // A dialog that is a child of this window is skipped with all it contains; it gets its own
    // tree when translateWindow is called for it.
    if (isSeparateWindow(child)) continue;
    // Owner and parent pass down unchanged unless this child replaces them. So a page in a tab
    // widget's inner stack, which has no component, still gets the tab widget as its parent.
    Component* childOwner = &owner;
    Component* childParent = parentControl;
    if (isNamed(child)) {
      auto& component = owner.Create<WidgetComponent>(child);
      if (child->isWidgetType()) {
        component.SetParent(parentControl);
        // What lies below a label or tool button goes to the control above it, since these can't
        // be parents.
        if (component.IsWindowedControl()) childParent = &component;
      }
      // Only a frame changes the owner; names inside it are thus kept apart from those of the
      // window.
      if (isFrame(child)) childOwner = &component;
    }
    collect(child, *childOwner, childParent);
  }
}

}  // namespace

// collect visits only what is below the window, so the root is made here, without owner. It is
// both owner and parent of the first level, and it needs no object name.
std::unique_ptr<Component> windowComponents(QWidget* window) {
  auto root = std::make_unique<WidgetComponent>(window, nullptr);
  collect(window, *root, root.get());
  return root;
}

// The translator is given a plain pointer to the tree, so root_ must stay declared before
// translator_: it is then built first and destroyed last. The window, as QObject parent, deletes
// this object.
WindowTranslation::WindowTranslation(QWidget* window, TbsPolyglotManager* manager)
    : QObject(window), root_(windowComponents(window)), translator_(root_.get()) {
  translator_.AttachManager(manager);
}

WindowTranslation::~WindowTranslation() = default;

// Call it once the child widgets exist and have their names, because the tree is not extended
// later. Each call adds a further translator to the window. The window owns the result, so callers
// may ignore the pointer, and the object stays with the window even if Loaded() throws.
WindowTranslation* translateWindow(QWidget* window, TbsPolyglotManager* manager) {
  auto* translation = new WindowTranslation(window, manager);
  translation->translator().Loaded();
  return translation;
}

}  // namespace vantrell
