/*
 * Tries the PE reader, then the ELF reader, on one byte source; the two expect different first
 * bytes, so a file can match only one.
 */
#include "core/version_info/file_version.h"

#include <system_error>

#include "core/version_info/elf_version.h"
#include "core/version_info/pe_version.h"

namespace vantrell::version_info {

std::optional<FileVersion> readVersion(const ReadAt& read) {
  if (auto version = readPeVersion(read)) return version;
  return readElfVersion(read);
}

std::optional<FileVersion> readFileVersion(const ReadableFile& file) {
  return readVersion([&](std::uint64_t offset, std::span<std::uint8_t> out) { return file.readAt(offset, out); });
}

std::optional<FileVersion> readFileVersion(const std::filesystem::path& file) {
  try {
    // The temporary ReadableFile lives until the call returns, which covers every read.
    return readFileVersion(ReadableFile(file));
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

}  // namespace vantrell::version_info
