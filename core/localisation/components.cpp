/*
 * Builds property records that pair a name with a callback, and keeps the tree of objects those
 * records belong to. A property is found by a linear search over a table that is filled on the
 * first lookup. Components stand in two separate relations: ownership, which decides their
 * lifetime, and parent and child control links, plain pointers that SetParent and the destructor
 * keep in step on both sides.
 */
#include "core/localisation/components.h"

#include <algorithm>
#include <stdexcept>

#include "core/base/ascii_case.h"

namespace vantrell {

Property integerProperty(std::string name, std::function<void(std::int32_t)> set) {
  Property p;
  p.name = std::move(name);
  p.kind = PropertyKind::Integer;
  p.setInteger = std::move(set);
  return p;
}

// A Boolean is an enumeration of two members: ordinal 0 sets false, any other ordinal sets true.
Property booleanProperty(std::string name, std::function<void(bool)> set) {
  return enumerationProperty(std::move(name), {"False", "True"},
                             [set = std::move(set)](int ordinal) { set(ordinal != 0); });
}

Property enumerationProperty(std::string name, std::vector<std::string> members, std::function<void(int)> set) {
  Property p;
  p.name = std::move(name);
  p.kind = PropertyKind::Enumeration;
  p.members = std::move(members);
  p.setEnumeration = std::move(set);
  return p;
}

Property floatProperty(std::string name, std::function<void(double)> set) {
  Property p;
  p.name = std::move(name);
  p.kind = PropertyKind::Float;
  p.setFloat = std::move(set);
  return p;
}

Property stringProperty(std::string name, std::function<void(const std::string&)> set) {
  Property p;
  p.name = std::move(name);
  p.kind = PropertyKind::String;
  p.setString = std::move(set);
  return p;
}

Property objectProperty(std::string name, std::function<Persistent*()> get) {
  Property p;
  p.name = std::move(name);
  p.kind = PropertyKind::Object;
  p.object = std::move(get);
  return p;
}

// The kind stays Other and no callback is set, so the property can be found by name but offers
// nothing to call.
Property otherProperty(std::string name) {
  Property p;
  p.name = std::move(name);
  return p;
}

Persistent::Persistent(std::vector<std::string> classNames) : classNames_(std::move(classNames)) {
  if (classNames_.empty()) throw std::invalid_argument("an object needs a class name");
}

// The result points into properties_, so a later AddProperty can invalidate it.
const Property* Persistent::FindProperty(std::string_view name) {
  if (!published_) {
    // Set before the call, so that a lookup made while publishing searches what has been added so
    // far instead of publishing again.
    published_ = true;
    PublishProperties();
  }
  for (const Property& property : properties_)
    if (equalsIgnoringAsciiCase(property.name, name)) return &property;
  return nullptr;
}

void Persistent::AddProperty(Property property) { properties_.push_back(std::move(property)); }

StringList::StringList(std::function<void(const std::vector<std::string>&)> replaceLines)
    : Persistent({"TStrings", "TPersistent", "TObject"}), replaceLines_(std::move(replaceLines)) {}

Collection::Collection(std::vector<std::string> classNames) : Persistent(std::move(classNames)) {}

Component::Component(std::string name, std::vector<std::string> classNames, Component* owner)
    : Persistent(std::move(classNames)), name_(std::move(name)), owner_(owner) {}

Component::~Component() {
  SetParent(nullptr);
  // Owned components are destroyed after this body, when controls_ is already gone. Clearing their
  // parent here keeps their own SetParent(nullptr) from reaching into that list.
  for (Component* child : controls_) child->parent_ = nullptr;
}

Component* Component::FindComponent(std::string_view name) const {
  // Without this test an empty name would match the first unnamed component.
  if (name.empty()) return nullptr;
  for (const auto& component : components_)
    if (equalsIgnoringAsciiCase(component->name_, name)) return component.get();
  return nullptr;
}

// Ownership is untouched. Setting the same parent again moves the control to the end of the
// parent's list.
void Component::SetParent(Component* parent) {
  if (parent_) std::erase(parent_->controls_, this);
  parent_ = parent;
  if (parent_) parent_->controls_.push_back(this);
}

Component* FindChildControl(const Component* container, std::string_view name) {
  if (!container) return nullptr;
  for (std::size_t i = 0; i < container->ControlCount(); ++i)
    if (equalsIgnoringAsciiCase(container->Controls(i)->Name(), name)) return container->Controls(i);
  return nullptr;
}

bool InheritsFromClassName(const Persistent* object, std::string_view className) {
  if (!object) return false;
  return std::ranges::any_of(object->ClassNames(),
                             [&](const std::string& name) { return equalsIgnoringAsciiCase(name, className); });
}

}  // namespace vantrell
