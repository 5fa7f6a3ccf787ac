#pragma once
// The published-property model a language file is applied to: objects with a
// class name and its ancestors and a table of published properties;
// components with a name, an owner, the components they own and, for windowed
// controls, child controls; string lists and collections.
//
// The windows expose their real controls through this model (see
// gui/localisation/); tests use plain C++ components.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrell {

enum class PropertyKind { Integer, Enumeration, Float, String, Object, Other };

class Persistent;

// One published property. Only the setter of its kind is used.
struct Property {
  std::string name;
  PropertyKind kind = PropertyKind::Other;
  // Enumeration members by ordinal; Booleans are {"False", "True"}.
  std::vector<std::string> members;
  std::function<void(std::int32_t)> setInteger;
  std::function<void(int ordinal)> setEnumeration;
  std::function<void(double)> setFloat;
  std::function<void(const std::string&)> setString;
  std::function<Persistent*()> object;
};

Property integerProperty(std::string name, std::function<void(std::int32_t)> set);
Property booleanProperty(std::string name, std::function<void(bool)> set);
Property enumerationProperty(std::string name, std::vector<std::string> members, std::function<void(int)> set);
Property floatProperty(std::string name, std::function<void(double)> set);
Property stringProperty(std::string name, std::function<void(const std::string&)> set);
Property objectProperty(std::string name, std::function<Persistent*()> get);
Property otherProperty(std::string name);

class StringList;
class Collection;
class Component;

class Persistent {
 public:
  // The class name first, then its ancestors' names, nearest first.
  explicit Persistent(std::vector<std::string> classNames);
  virtual ~Persistent() = default;
  Persistent(const Persistent&) = delete;
  Persistent& operator=(const Persistent&) = delete;

  const std::string& ClassName() const { return classNames_.front(); }
  const std::vector<std::string>& ClassNames() const { return classNames_; }

  // The published property of that name, letter case ignored; none when absent.
  const Property* FindProperty(std::string_view name);
  void AddProperty(Property property);

  virtual StringList* AsStringList() { return nullptr; }
  virtual Collection* AsCollection() { return nullptr; }
  virtual Component* AsComponent() { return nullptr; }

 protected:
  // Called once, before the first lookup of a property: objects standing for
  // real controls publish their properties only when a translation asks, as
  // most windows are never translated beyond a few of their controls.
  virtual void PublishProperties() {}

 private:
  std::vector<std::string> classNames_;
  std::vector<Property> properties_;
  bool published_ = false;
};

class StringList : public Persistent {
 public:
  explicit StringList(std::function<void(const std::vector<std::string>&)> replaceLines);
  StringList* AsStringList() override { return this; }
  void SetLines(const std::vector<std::string>& lines) { replaceLines_(lines); }

 private:
  std::function<void(const std::vector<std::string>&)> replaceLines_;
};

class Collection : public Persistent {
 public:
  explicit Collection(std::vector<std::string> classNames);
  Collection* AsCollection() override { return this; }
  virtual std::size_t Count() const = 0;
  virtual Persistent* Item(std::size_t index) = 0;
};

// What a component is as a root of translation.
enum class RootKind { None, Form, DataModule, Frame, ScrollingContainer };

class Component : public Persistent {
 public:
  // A component owned by owner (none for a top-level one), which keeps it
  // and frees it with itself.
  Component(std::string name, std::vector<std::string> classNames, Component* owner);
  ~Component() override;

  Component* AsComponent() override { return this; }

  const std::string& Name() const { return name_; }
  Component* Owner() const { return owner_; }
  // The owned component of that name, letter case ignored; none for an empty name.
  Component* FindComponent(std::string_view name) const;
  std::size_t ComponentCount() const { return components_.size(); }
  Component* Components(std::size_t index) const { return components_[index].get(); }

  // Windowed controls hold child controls, in order.
  bool IsWindowedControl() const { return windowed_; }
  void SetWindowed(bool windowed) { windowed_ = windowed; }
  std::size_t ControlCount() const { return controls_.size(); }
  Component* Controls(std::size_t index) const { return controls_[index]; }
  // Makes this a child control of parent; parent none removes it.
  void SetParent(Component* parent);
  Component* Parent() const { return parent_; }

  RootKind rootKind() const { return rootKind_; }
  void SetRootKind(RootKind kind) { rootKind_ = kind; }

  template <typename T, typename... Args>
  T& Create(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)..., this);
    T& result = *owned;
    components_.push_back(std::move(owned));
    return result;
  }

 private:
  std::string name_;
  Component* owner_;
  std::vector<std::unique_ptr<Component>> components_;
  bool windowed_ = false;
  Component* parent_ = nullptr;
  std::vector<Component*> controls_;
  RootKind rootKind_ = RootKind::None;
};

// The first direct child control of the container whose name equals name,
// letter case ignored; none when there is none or the container is none.
Component* FindChildControl(const Component* container, std::string_view name);

// Whether the object's class or one of its ancestors bears that name, letter case ignored.
bool InheritsFromClassName(const Persistent* object, std::string_view className);

}  // namespace vantrell
