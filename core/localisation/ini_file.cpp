/*
 * Parses a language file in one pass into sections of trimmed entries, then answers lookups by
 * linear search over them. The typed reads go through ReadString with an empty fallback and then
 * convert, so a missing key and an unreadable number both end in the caller's fallback. Each entry
 * also records the index of the first entry with its key, which lets code that walks a section
 * reach the value in force without another search.
 */
#include "core/localisation/ini_file.h"

#include <charconv>
#include <unordered_map>

#include "core/base/ascii_case.h"
#include "core/base/atomic_file.h"
#include "core/base/line_breaks.h"
#include "core/base/profile_file.h"

namespace vantrell {
namespace {

// The cast matters where char is signed: bytes above 127 would be negative there and count as
// blank, which would strip non-ASCII letters from the ends of a line.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

TbsINIFile::TbsINIFile(const std::filesystem::path& path) : path_(path) {
  std::string text;
  if (readWholeFile(path, text)) parse(text);
}

TbsINIFile TbsINIFile::fromText(std::string_view text) {
  TbsINIFile file;
  file.parse(text);
  return file;
}

void TbsINIFile::parse(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  // Per section, the first occurrence of each lower-cased key.
  std::unordered_map<std::string, std::size_t> firstOfKey;
  // Points into sections_. Growing that vector may move its elements, but the pointer is replaced
  // in the same statement, so it never goes stale.
  Section* section = nullptr;
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (at < end) {
    const char* lineEnd = findLineBreak(at, static_cast<std::size_t>(end - at));
    const std::string_view line = trim(std::string_view(at, static_cast<std::size_t>(lineEnd - at)));
    at = lineEnd;
    // CR followed by LF is consumed as one break. LF followed by CR makes two, and the empty line
    // between them is skipped.
    if (at < end && *at == '\r') ++at;
    if (at < end && *at == '\n' && (at == lineEnd || at == lineEnd + 1)) ++at;

    if (line.empty() || line.front() == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = &sections_.emplace_back(Section{std::string(trim(line.substr(1, line.size() - 2))), {}});
      // The indexes count within one section, so they must not carry over into the next.
      firstOfKey.clear();
      continue;
    }
    if (!section) continue;
    // The first "=" divides the line: "a=b=c" gives key "a" and value "b=c", and "a=" gives an
    // empty value.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;  // an empty key sets nothing
    const std::string_view key = trim(line.substr(0, equals));
    if (key.empty()) continue;
    const std::size_t index = section->entries.size();
    // try_emplace keeps an index that is already there: the entries A=1, b=2, a=3 get first 0, 1
    // and 0, so the third reads as 1.
    const std::size_t first = firstOfKey.try_emplace(toLowerAscii(key), index).first->second;
    section->entries.push_back(Entry{std::string(key), std::string(trim(line.substr(equals + 1))), first});
  }
}

const TbsINIFile::Section* TbsINIFile::FindSection(std::string_view name) const {
  for (const Section& section : sections_)
    if (equalsIgnoringAsciiCase(section.name, name)) return &section;
  return nullptr;
}

std::vector<std::string> TbsINIFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* found = FindSection(section))
    for (const Entry& entry : found->entries) keys.push_back(entry.key);
  return keys;
}

std::string TbsINIFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  if (const Section* found = FindSection(section))
    for (const Entry& entry : found->entries)
      if (equalsIgnoringAsciiCase(entry.key, key)) return entry.value;
  return std::string(fallback);
}

std::int32_t TbsINIFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
  return entryInteger(ReadString(section, key, ""), fallback);
}

double TbsINIFile::ReadFloat(std::string_view section, std::string_view key, double fallback) const {
  return entryFloat(ReadString(section, key, ""), fallback);
}

std::int32_t entryInteger(std::string_view value, std::int32_t fallback) {
  return parseProfileInteger(value).value_or(fallback);
}

double entryFloat(std::string_view value, double fallback) {
  double number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The number must take up the whole value: "1.5" is read, while "1.5x", "1,5" and " 1.5" give
  // the fallback, as does a number out of range.
  return error == std::errc() && end == value.data() + value.size() && !value.empty() ? number : fallback;
}

}  // namespace vantrell
