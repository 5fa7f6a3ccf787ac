#include "core/update/update_info.h"

#include <charconv>

namespace vantrell::update {

std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end must be reached, so "12x" gives nothing, as do "-1", " 5" and a number above 64 bits.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

UpdateInfo::UpdateInfo(std::string_view text) : snapshot_(ProfileSnapshot::ofFileContent(std::string(text))) {}

std::string UpdateInfo::read(std::string_view section, std::string_view key) const {
  return snapshot_.readString(section, key, "");
}

std::string UpdateInfo::location() const { return read("Location", "URL"); }
std::string UpdateInfo::programVersion() const { return read("Version", "Program"); }
std::string UpdateInfo::databaseVersion() const { return read("Version", "Database"); }
std::string UpdateInfo::notes() const { return read("Notes", "Notes"); }
std::optional<std::uint64_t> UpdateInfo::serial() const { return parseUnsigned(read("Version", "Serial")); }

std::int32_t UpdateInfo::numberOfFiles() const {
  const std::int32_t count = snapshot_.readInteger("Files", "NumOfFiles", 0);
  return count < 0 ? 0 : count;
}

ListedFile UpdateInfo::listedFile(std::int32_t index) const {
  const std::string key = "File" + std::to_string(index);
  ListedFile file;
  // A gap in the numbering gives an empty name, which localPathOf refuses.
  file.name = read("Files", key);
  file.length = parseUnsigned(read("Files", key + "Length"));
  file.digest = digestFromHex(read("Files", key + "SHA256"));
  return file;
}

}  // namespace vantrell::update
