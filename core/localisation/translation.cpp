/*
 * Walks each key of the section named after the root's class down to a property and stores the
 * converted value there. ApplyPath moves through components, and SetPropertyFromEntry takes over
 * at the first segment that names a property, recursing through held objects and collection items.
 * Resource strings are looked up separately, by number.
 */
#include "core/localisation/translation.h"

#include "core/base/ascii_case.h"
#include "core/base/profile_file.h"
#include "core/localisation/message.h"
#include "core/localisation/str_utils.h"

namespace vantrell {

// A repeated key is applied at each occurrence but with the value of its first, so later
// duplicates cannot override it.
void TranslateRoot(const TbsINIFile& file, Component& root) {
  const TbsINIFile::Section* section = file.FindSection(root.ClassName());
  if (!section) return;
  for (const TbsINIFile::Entry& entry : section->entries)
    ApplyPath(EntryValue{section->entries[entry.first].value}, root, entry.key);
}

// A property wins over an owned component of the same name, and that over a child control.
// "Panel1.Caption" finds no property Panel1, enters the component, then sets Caption.
void ApplyPath(const EntryValue& entry, Persistent& object, std::string_view path) {
  const std::string_view head = TextBefore('.', path);
  const std::string_view tail = TextAfter('.', path);
  if (object.FindProperty(head)) {
    SetPropertyFromEntry(entry, object, head, tail);
    return;
  }
  Component* component = object.AsComponent();
  if (!component) return;
  if (Component* owned = component->FindComponent(head)) {
    ApplyPath(entry, *owned, tail);
    return;
  }
  if (!component->IsWindowedControl()) return;
  if (Component* child = FindChildControl(component, head)) ApplyPath(entry, *child, tail);
}

namespace {

int memberOrdinal(const Property& property, std::string_view identifier) {
  for (std::size_t i = 0; i < property.members.size(); ++i)
    if (equalsIgnoringAsciiCase(property.members[i], identifier)) return static_cast<int>(i);
  // The exception leaves TranslateRoot's loop, so properties set by earlier entries keep their new
  // values.
  throw Message(res::kInvalidPropertyElement, {std::string(identifier)});
}

}  // namespace

// Only the Object kind uses the tail; for the other kinds any segments left over are ignored.
void SetPropertyFromEntry(const EntryValue& entry, Persistent& object, std::string_view name, std::string_view tail) {
  const Property* property = object.FindProperty(name);
  if (!property) return;
  switch (property->kind) {
    case PropertyKind::Integer:
      property->setInteger(entryInteger(entry.raw, 0));
      break;
    case PropertyKind::Enumeration:
      property->setEnumeration(memberOrdinal(*property, entry.raw));
      break;
    case PropertyKind::Float:
      property->setFloat(entryFloat(entry.raw, 0));
      break;
    case PropertyKind::String:
      property->setString(DecodeValue(entry.raw));
      break;
    case PropertyKind::Object: {
      Persistent* held = property->object();
      if (!held) break;
      if (StringList* list = held->AsStringList())
        ApplyStringsEntry(entry, *list, tail);
      else if (Collection* collection = held->AsCollection())
        ApplyCollectionEntry(entry, *collection, tail);
      else
        SetPropertyFromEntry(entry, *held, TextBefore('.', tail), TextAfter('.', tail));
      break;
    }
    case PropertyKind::Other:
      break;
  }
}

void ApplyStringsEntry(const EntryValue& entry, StringList& list, std::string_view tail) {
  if (tail == "Strings") list.SetLines(SplitListValue(entry.raw));
}

// For "(2).Caption" the segment "(2)" is cut to "(2", then to "2": the third item, as indexes
// start at 0. Text that yields no number becomes -1 and fails the range check.
void ApplyCollectionEntry(const EntryValue& entry, Collection& collection, std::string_view tail) {
  const std::string_view segment = TextBefore('.', tail);
  const std::string_view indexText = TextAfter('(', TextBefore(')', segment));
  const std::int32_t index = parseProfileInteger(indexText).value_or(-1);
  if (index < 0 || static_cast<std::size_t>(index) >= collection.Count()) return;
  Persistent* item = collection.Item(static_cast<std::size_t>(index));
  if (!item) return;
  const std::string_view rest = TextAfter('.', tail);
  SetPropertyFromEntry(entry, *item, TextBefore('.', rest), TextAfter('.', rest));
}

// Keys look like "300_Name", and only the part before "_" counts. It is compared as text, so
// "0300" does not match 300. A malformed value returns an empty text, not nullopt.
std::optional<std::string> FindResourceString(const TbsINIFile& file, std::uint32_t identifier) {
  const TbsINIFile::Section* section = file.FindSection("ResourceStrings");
  if (!section) return std::nullopt;
  const std::string wanted = std::to_string(identifier);
  for (const TbsINIFile::Entry& entry : section->entries) {
    std::string_view number = TextBefore('_', entry.key);
    while (!number.empty() && static_cast<unsigned char>(number.front()) <= 32) number.remove_prefix(1);
    while (!number.empty() && static_cast<unsigned char>(number.back()) <= 32) number.remove_suffix(1);
    if (number == wanted) return DecodeValue(section->entries[entry.first].value);
  }
  return std::nullopt;
}

}  // namespace vantrell
