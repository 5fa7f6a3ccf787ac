/*
 * Gives the translation code real component objects to walk while keeping every result in ordinary
 * fields. Each constructor registers named properties whose setters write into the members, so a
 * test sets off a translation and then reads caption or lines directly. Object properties return a
 * pointer to a nested object, which has properties of its own. The setters hold the address of
 * their object, so these objects must stay where they were built and not be copied or moved.
 */
#pragma once
// Plain C++ components for the translation tests: a form with a button, a
// panel holding a run-time label, a list view with columns, a combo box with
// a string list, and a font object.

#include <memory>
#include <string>
#include <vector>

#include "core/localisation/components.h"

namespace vantrell::test {

struct FakeFont : Persistent {
  // The class names run from the most derived class to the base.
  FakeFont() : Persistent({"TFont", "TGraphicsObject", "TPersistent", "TObject"}) {
    AddProperty(stringProperty("Name", [this](const std::string& v) { name = v; }));
    AddProperty(integerProperty("Size", [this](std::int32_t v) { size = v; }));
  }
  std::string name = "MS Sans Serif";
  int size = 8;
};

// A control with the usual published properties.
struct FakeControl : Component {
  FakeControl(std::string name, std::vector<std::string> classNames, Component* owner)
      : Component(std::move(name), std::move(classNames), owner) {
    AddProperty(stringProperty("Caption", [this](const std::string& v) { caption = v; }));
    AddProperty(integerProperty("Left", [this](std::int32_t v) { left = v; }));
    AddProperty(booleanProperty("Visible", [this](bool v) { visible = v; }));
    // The setter receives a number and not the name, so align holds an int.
    AddProperty(enumerationProperty("Align", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"},
                                    [this](int v) { align = v; }));
    AddProperty(floatProperty("Ratio", [this](double v) { ratio = v; }));
    AddProperty(objectProperty("Font", [this] { return &font; }));
    // Returns null, like an object property with nothing assigned, so code that follows object
    // properties has to cope with that.
    AddProperty(objectProperty("PopupMenu", [] { return nullptr; }));
    AddProperty(otherProperty("OnClick"));
  }
  // The starting value shows whether a translation reached the control: tests expect "initial"
  // where nothing should have been written.
  std::string caption = "initial";
  int left = -1;
  bool visible = false;
  int align = 0;
  double ratio = -1;
  FakeFont font;
};

struct FakeColumn : Persistent {
  FakeColumn() : Persistent({"TListColumn", "TCollectionItem", "TPersistent", "TObject"}) {
    AddProperty(stringProperty("Caption", [this](const std::string& v) { caption = v; }));
    AddProperty(integerProperty("Width", [this](std::int32_t v) { width = v; }));
  }
  std::string caption;
  int width = 0;
};

struct FakeColumns : Collection {
  FakeColumns() : Collection({"TListColumns", "TCollection", "TPersistent", "TObject"}) {
    // The list has three columns from the start, so a column index is valid from 0 to 2.
    for (int i = 0; i < 3; ++i) items.push_back(std::make_unique<FakeColumn>());
  }
  std::size_t Count() const override { return items.size(); }
  // Does no range check; the index must be below Count().
  Persistent* Item(std::size_t index) override { return items[index].get(); }
  // Held by pointer so that a column keeps its address when the vector grows, because its setters
  // have captured it.
  std::vector<std::unique_ptr<FakeColumn>> items;
};

struct FakeListView : FakeControl {
  FakeListView(std::string name, Component* owner)
      : FakeControl(std::move(name), {"TListView", "TCustomListView", "TWinControl", "TControl", "TComponent"}, owner) {
    SetWindowed(true);
    AddProperty(objectProperty("Columns", [this] { return &columns; }));
  }
  FakeColumns columns;
};

struct FakeComboBox : FakeControl {
  // The callback's parameter hides the member of the same name, hence this->lines. The member is
  // declared after items, so the callback must not run until construction is complete.
  FakeComboBox(std::string name, Component* owner)
      : FakeControl(std::move(name), {"TComboBox", "TCustomComboBox", "TWinControl", "TControl", "TComponent"}, owner),
        items([this](const std::vector<std::string>& lines) { this->lines = lines; }) {
    SetWindowed(true);
    AddProperty(objectProperty("Items", [this] { return &items; }));
  }
  StringList items;
  std::vector<std::string> lines{"old"};
};

// TfrmTest: owns bttnOK, Panel1, lvProg and edParam; a label created at run
// time without an owner sits in Panel1.
struct FakeForm : FakeControl {
  // Create builds each child with the form as owner and returns a reference to it. Parent links
  // are separate from ownership and are set afterwards.
  FakeForm()
      : FakeControl("frmTest", {"TfrmTest", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl"}, nullptr),
        button(Create<FakeControl>("bttnOK", std::vector<std::string>{"TButton", "TWinControl", "TComponent"})),
        panel(Create<FakeControl>("Panel1", std::vector<std::string>{"TPanel", "TWinControl", "TComponent"})),
        list(Create<FakeListView>("lvProg")),
        combo(Create<FakeComboBox>("edParam")),
        runtimeLabel("lblRuntime", {"TLabel", "TControl", "TComponent"}, nullptr) {
    SetWindowed(true);
    // The form has to be a root: a translator whose owner is not one raises its events but
    // translates nothing.
    SetRootKind(RootKind::Form);
    panel.SetWindowed(true);
    button.SetParent(this);
    panel.SetParent(this);
    list.SetParent(this);
    combo.SetParent(this);
    // With no owner, the label can be reached from the form only through the parent links, by way
    // of the panel.
    runtimeLabel.SetParent(&panel);
  }
  FakeControl& button;
  FakeControl& panel;
  FakeListView& list;
  FakeComboBox& combo;
  FakeControl runtimeLabel;
};

}  // namespace vantrell::test
