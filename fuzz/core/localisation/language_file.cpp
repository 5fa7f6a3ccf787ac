// Any bytes as a language file: reading never fails, every section and key
// read back is one the file holds, and applying the file to a window either
// works or raises the message of an unknown enumeration member.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/localisation/ini_file.h"
#include "core/localisation/message.h"
#include "core/localisation/translation.h"

namespace {

using namespace vantrell;

struct Target : Component {
  explicit Target(Component* owner = nullptr) : Component(owner ? "Child" : "frm", {"TfrmMain", "TForm"}, owner) {
    SetWindowed(true);
    AddProperty(stringProperty("Caption", [this](const std::string& v) { caption = v; }));
    AddProperty(integerProperty("Left", [](std::int32_t) {}));
    AddProperty(booleanProperty("Visible", [](bool) {}));
    AddProperty(floatProperty("Ratio", [](double) {}));
    AddProperty(objectProperty("Items", [this] { return &items; }));
  }
  std::string caption;
  StringList items{[](const std::vector<std::string>&) {}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TbsINIFile file = TbsINIFile::fromText(text);
  for (const auto& section : file.Sections()) {
    if (file.FindSection(section.name) == nullptr) std::abort();
    for (const auto& entry : section.entries)
      if (entry.key.empty() || entry.first > section.entries.size()) std::abort();
  }
  for (std::uint32_t id : {0u, 1u, 12u, 100u, 65535u}) (void)FindResourceString(file, id);
  Target root;
  root.Create<Target>();
  try {
    TranslateRoot(file, root);
  } catch (const Message& error) {
    if (error.resource().id != res::kInvalidPropertyElement.id) std::abort();
  }
  return 0;
}
