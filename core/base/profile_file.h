#pragma once
// Windows profile (INI) file semantics on any OS.
//
// Reads return the stored text or the caller's default; section and key names
// compare without regard to ASCII letter case; the first of duplicate sections
// or keys wins. Every write reads the file as it is on disk (a group of writes
// reads it once, under one lock), changes one key and replaces the file
// atomically, so other lines, other programs' keys and the old content on
// failure all survive. The file is never held open between calls.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrell {

// Longest text a read returns; a longer stored value is cut here.
inline constexpr std::size_t kProfileValueLimit = 2047;

// Raised when a key cannot be written; the message is "Unable to write to <path>".
class ProfileWriteError : public std::runtime_error {
 public:
  explicit ProfileWriteError(std::filesystem::path path)
      : std::runtime_error("Unable to write to " + path.string()), path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Integer text as the profile readers accept it: optional sign, decimal digits,
// or hexadecimal after "$" (or "0x"/"0X" with at least one more character),
// within 32 bits. Anything else is not a number.
std::optional<std::int32_t> parseProfileInteger(std::string_view text);

// The content of a profile file at one moment: one open, one read, then any
// number of lookups without touching the disk again.
class ProfileSnapshot {
 public:
  explicit ProfileSnapshot(std::string text);
  // The content of a file as read: one saved as UTF-16 with its byte-order
  // mark, as Windows editors save "Unicode" text, is decoded; one that claims
  // UTF-16 and is none reads as empty.
  static ProfileSnapshot ofFileContent(std::string content);

  // The stored value (trimmed, outer quotes removed), or nothing when the
  // section or key is missing. Not yet cut to the read limit.
  std::optional<std::string_view> find(std::string_view section, std::string_view key) const;

  std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;
  std::int32_t readInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;
  bool readBool(std::string_view section, std::string_view key, bool fallback) const;

 private:
  struct Section {
    std::string_view name;
    std::size_t bodyBegin;
    std::size_t bodyEnd;
  };
  std::string text_;
  std::vector<Section> sections_;
};

// The text of a profile file after setting one key; every other line is kept.
std::string withProfileValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value);

// One key's new value, for a group of writes.
struct ProfileValue {
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

class ProfileFile {
 public:
  // Called with the finished temporary file just before it replaces the real
  // one; a throwing hook aborts the write as a failing disk would.
  using ReplaceHook = std::function<void(const std::filesystem::path& temporary)>;

  explicit ProfileFile(std::filesystem::path path, ReplaceHook beforeReplace = {});

  const std::filesystem::path& path() const { return path_; }

  // Reads the file once; a missing or unreadable file reads as empty.
  ProfileSnapshot read() const;

  std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;
  std::int32_t readInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;
  bool readBool(std::string_view section, std::string_view key, bool fallback) const;

  void writeString(std::string_view section, std::string_view key, std::string_view value) const;
  void writeInteger(std::string_view section, std::string_view key, std::int32_t value) const;
  void writeBool(std::string_view section, std::string_view key, bool value) const;
  // Writes the keys in order, each replacing the file as a write of its own
  // does, with the file read once and locked for the whole group. The first
  // failure raises ProfileWriteError; the keys before it stay written.
  void writeGroup(std::span<const ProfileValue> values) const;
  // Writes the keys with one replacement of the file, for values that only
  // mean something together: on failure none of them is written.
  void writeAtOnce(std::span<const ProfileValue> values) const;

 private:
  std::filesystem::path path_;
  ReplaceHook beforeReplace_;
};

}  // namespace vantrell
