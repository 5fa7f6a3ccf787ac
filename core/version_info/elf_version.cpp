#include "core/version_info/elf_version.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace vantrell::version_info {
namespace {

struct Layout {
  std::uint64_t tableOffsetAt, entrySizeAt, entryCountAt, namesIndexAt;
  // Within a section header, after its 32-bit name offset at 0.
  std::uint64_t offsetIn, sizeIn;
  bool wide;
};

constexpr Layout kElf32{0x20, 0x2E, 0x30, 0x32, 16, 20, false};
constexpr Layout kElf64{0x28, 0x3A, 0x3C, 0x3E, 24, 32, true};

struct SectionHeader {
  std::uint32_t name;
  std::uint64_t offset;
  std::uint64_t size;
};

class ElfFile {
 public:
  ElfFile(const ReadAt& read, const Layout& layout) : read_(read), layout_(layout) {}

  std::optional<FileVersion> version() const {
    const auto table = wordAt(layout_.tableOffsetAt);
    const auto entrySize = at<std::uint16_t>(layout_.entrySizeAt);
    const auto count = at<std::uint16_t>(layout_.entryCountAt);
    const auto namesIndex = at<std::uint16_t>(layout_.namesIndexAt);
    if (!table || !entrySize || !count || !namesIndex || *namesIndex >= *count) return std::nullopt;
    const auto names = sectionAt(*table + std::uint64_t{*namesIndex} * *entrySize);
    if (!names) return std::nullopt;
    for (std::uint16_t i = 0; i < *count; ++i) {
      const auto section = sectionAt(*table + std::uint64_t{i} * *entrySize);
      if (!section) return std::nullopt;
      if (section->size >= kFixedFileInfoSize && isNamed(*names, section->name))
        return readFixedFileInfo(read_, section->offset);
    }
    return std::nullopt;
  }

 private:
  template <typename T>
  std::optional<T> at(std::uint64_t offset) const {
    return readLittleEndian<T>(read_, offset);
  }
  std::optional<std::uint64_t> wordAt(std::uint64_t offset) const {
    if (layout_.wide) return at<std::uint64_t>(offset);
    const auto word = at<std::uint32_t>(offset);
    return word ? std::optional<std::uint64_t>(*word) : std::nullopt;
  }

  std::optional<SectionHeader> sectionAt(std::uint64_t header) const {
    const auto name = at<std::uint32_t>(header);
    const auto offset = wordAt(header + layout_.offsetIn);
    const auto size = wordAt(header + layout_.sizeIn);
    if (!name || !offset || !size) return std::nullopt;
    return SectionHeader{*name, *offset, *size};
  }

  bool isNamed(const SectionHeader& names, std::uint32_t nameOffset) const {
    std::array<std::uint8_t, sizeof kVersionSectionName> name{};
    if (nameOffset > names.size || names.size - nameOffset < name.size()) return false;
    return read_(names.offset + nameOffset, name) && std::memcmp(name.data(), kVersionSectionName, name.size()) == 0;
  }

  const ReadAt& read_;
  const Layout& layout_;
};

}  // namespace

std::optional<FileVersion> readElfVersion(const ReadAt& read) {
  std::array<std::uint8_t, 6> ident{};
  if (!read(0, ident) ||
      std::memcmp(ident.data(),
                  "\x7F"
                  "ELF",
                  4) != 0 ||
      ident[5] != 1)
    return std::nullopt;
  if (ident[4] == 1) return ElfFile(read, kElf32).version();
  if (ident[4] == 2) return ElfFile(read, kElf64).version();
  return std::nullopt;
}

}  // namespace vantrell::version_info
