#pragma once
// The fixed version record of a file: the structure Windows keeps in a
// version resource, which our own binaries carry too (in a section of their
// own on systems without resources), so one reader serves both.

#include <cstdint>
#include <optional>
#include <string>

#include "core/version_info/byte_source.h"

namespace vantrell::version_info {

inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
// Thirteen 32-bit fields: signature, structure version, file version (most,
// then least significant), product version, flags mask, flags, OS, type,
// subtype, date.
inline constexpr std::uint32_t kFixedFileInfoSize = 52;

struct FileVersion {
  std::uint32_t mostSignificant = 0;
  std::uint32_t leastSignificant = 0;
  bool operator==(const FileVersion&) const = default;
};

// The record at `offset`, when it starts with the signature.
std::optional<FileVersion> readFixedFileInfo(const ReadAt& read, std::uint64_t offset);

// "major.minor.release.build" from the halves of the two words, or empty.
std::string formatVersion(const std::optional<FileVersion>& version);

}  // namespace vantrell::version_info
