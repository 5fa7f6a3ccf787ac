#include "core/plugins/library_image.h"

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <system_error>
#include <vector>

#include "core/base/readable_file.h"
#include "core/localisation/resource_strings.h"

namespace vantrell {
namespace {

template <typename T>
bool readInto(const ReadableFile& file, std::uint64_t offset, T* items, std::size_t count) {
  return file.readAt(offset, std::span(reinterpret_cast<std::uint8_t*>(items), sizeof(T) * count));
}

// Anything else the loader refuses before it maps a byte, with its own reason.
bool isNativeLibrary(const ElfW(Ehdr) & header) {
  constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  constexpr unsigned char kData = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == kClass &&
         header.e_ident[EI_DATA] == kData && header.e_phentsize == sizeof(ElfW(Phdr));
}

}  // namespace

// A library cut short (a copy broken off, a full disk) still has all its
// headers when the cut lies in its code or data; the loader maps those parts
// beyond the end all the same, and the first touch of such a page kills the
// process with SIGBUS instead of failing the load.
std::optional<std::string> cutShortReason(const std::filesystem::path& path) {
  try {
    const ReadableFile file(path);
    ElfW(Ehdr) header{};
    if (!readInto(file, 0, &header, 1) || !isNativeLibrary(header)) return std::nullopt;
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!readInto(file, header.e_phoff, segments.data(), segments.size())) return std::nullopt;
    std::uint64_t mapped = 0;
    for (const ElfW(Phdr) & segment : segments) {
      if (segment.p_type != PT_LOAD) continue;
      const std::uint64_t end =
          segment.p_filesz > UINT64_MAX - segment.p_offset ? UINT64_MAX : segment.p_offset + segment.p_filesz;
      mapped = std::max(mapped, end);
    }
    if (mapped > file.size())
      return formatMessage(LoadResString(res::kPluginCutShort), {std::to_string(file.size()), std::to_string(mapped)});
  } catch (const std::system_error&) {
  }
  return std::nullopt;
}

}  // namespace vantrell
