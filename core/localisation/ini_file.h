#pragma once
// TbsINIFile: a language file read whole into memory, then served from there.
//
// Lines end at CR, LF or CRLF and the text at a zero byte; each line is
// trimmed of blanks and control characters. Empty lines and lines starting
// with ";" are skipped, "[name]" opens a section, lines before the first
// section are ignored, and every other line is an entry "key = value". Names
// compare without regard to ASCII letter case. A key repeated in a section is
// listed twice and reads as its first value; a repeated section header opens a
// second section of that name that is never read. A byte-order mark is part
// of the first line.
//
// The program only ever reads a language file: it is never written back nor
// created again, whatever happened to it on disk while it was open.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vantrell {

class TbsINIFile {
 public:
  struct Entry {
    std::string key;
    std::string value;
    // The entry whose value this key reads: the key's first occurrence.
    std::size_t first;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };

  // Reads the file; a file that does not exist reads as empty, one that
  // exists but cannot be read raises std::system_error.
  explicit TbsINIFile(const std::filesystem::path& path);
  static TbsINIFile fromText(std::string_view text);

  const std::filesystem::path& FileName() const { return path_; }

  // The section a name reads: the first of that name; none when absent.
  const Section* FindSection(std::string_view name) const;
  // The keys of a section in file order, duplicates included.
  std::vector<std::string> ReadSection(std::string_view section) const;
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;
  double ReadFloat(std::string_view section, std::string_view key, double fallback) const;

  const std::vector<Section>& Sections() const { return sections_; }

 private:
  TbsINIFile() = default;
  void parse(std::string_view text);

  std::filesystem::path path_;
  std::vector<Section> sections_;
};

// Entry values as the typed reads take them: an integer in decimal or in
// hexadecimal after "0x", "0X" or "$"; a number with "." as decimal point.
// Both give the fallback for anything else.
std::int32_t entryInteger(std::string_view value, std::int32_t fallback);
double entryFloat(std::string_view value, double fallback);

}  // namespace vantrell
