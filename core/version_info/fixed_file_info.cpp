/*
 * Decodes the fixed version record and turns its two version words into text.
 */
#include "core/version_info/fixed_file_info.h"

#include <cstdio>

namespace vantrell::version_info {

std::optional<FileVersion> readFixedFileInfo(const ReadAt& read, std::uint64_t offset) {
  const auto signature = readLittleEndian<std::uint32_t>(read, offset);
  // Offset 4, the structure version, is skipped; nothing past byte 16 is read.
  const auto most = readLittleEndian<std::uint32_t>(read, offset + 8);
  const auto least = readLittleEndian<std::uint32_t>(read, offset + 12);
  if (!signature || *signature != kFixedFileInfoSignature || !most || !least) return std::nullopt;
  return FileVersion{*most, *least};
}

std::string formatVersion(const std::optional<FileVersion>& version) {
  if (!version) return {};
  char text[48];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", version->mostSignificant >> 16, version->mostSignificant & 0xFFFF,
                version->leastSignificant >> 16, version->leastSignificant & 0xFFFF);
  return text;
}

}  // namespace vantrell::version_info
