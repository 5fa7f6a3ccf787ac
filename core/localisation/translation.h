#pragma once
// Applying a language file: a root's section sets the properties its keys
// name, and the section "ResourceStrings" answers texts by number.
//
// A key is a path of "."-separated segments from the root: properties holding
// objects, owned components and child controls, then the property to set.
// A string list takes "Strings" as its last segment; a collection takes an
// index segment "(n)" followed by the path inside the item. Entries that reach
// nothing are ignored; an enumeration value that names no member raises
// Message(res::kInvalidPropertyElement) and ends the section.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/localisation/components.h"
#include "core/localisation/ini_file.h"

namespace vantrell {

// The entry being applied: its raw value (the key's first occurrence).
struct EntryValue {
  std::string_view raw;
};

void TranslateRoot(const TbsINIFile& file, Component& root);
void ApplyPath(const EntryValue& entry, Persistent& object, std::string_view path);
void SetPropertyFromEntry(const EntryValue& entry, Persistent& object, std::string_view property,
                          std::string_view tail);
void ApplyStringsEntry(const EntryValue& entry, StringList& list, std::string_view tail);
void ApplyCollectionEntry(const EntryValue& entry, Collection& collection, std::string_view tail);

std::optional<std::string> FindResourceString(const TbsINIFile& file, std::uint32_t identifier);

}  // namespace vantrell
