#pragma once
// The update-info file: a profile file naming the published numbers, the
// notes, the base address of the listed files and the files themselves. A
// signed file also binds every listed file to its length and SHA-256 digest
// ("File1Length", "File1SHA256" beside "File1") and carries a serial number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/profile_file.h"
#include "core/update/signature.h"

namespace vantrell::update {

// Larger update-info files are refused.
inline constexpr std::size_t kInfoFileLimit = 64 * 1024;

struct ListedFile {
  std::string name;
  std::optional<std::uint64_t> length;
  std::optional<Digest> digest;
};

class UpdateInfo {
 public:
  explicit UpdateInfo(std::string_view text);

  std::string location() const;
  std::string programVersion() const;
  std::string databaseVersion() const;
  std::string notes() const;
  // [Version] Serial; nothing when missing or not a whole number.
  std::optional<std::uint64_t> serial() const;
  // [Files] NumOfFiles; 0 when missing, not a number or negative.
  std::int32_t numberOfFiles() const;
  // File `index` (from 1) with its published length and digest, where given.
  ListedFile listedFile(std::int32_t index) const;

 private:
  std::string read(std::string_view section, std::string_view key) const;
  ProfileSnapshot snapshot_;
};

// A whole number of at most 64 bits written in decimal, or nothing.
std::optional<std::uint64_t> parseUnsigned(std::string_view text);

}  // namespace vantrell::update
