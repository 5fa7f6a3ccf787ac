/*
 * Finds the version record of a little-endian ELF file by section name. readElfVersion checks the
 * identification bytes and picks the Layout for 32 or 64 bits; ElfFile then loads the section
 * headers, uses one of them to load the section names, and walks the headers for the wanted name.
 * The record itself is decoded by readFixedFileInfo. A failed read or check at any step ends in
 * nullopt.
 */
#include "core/version_info/elf_version.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace vantrell::version_info {
namespace {

struct Layout {
  // File offsets of the ELF header fields that describe the section table; they differ because
  // addresses and offsets widen from 4 to 8 bytes.
  std::uint64_t tableOffsetAt, entrySizeAt, entryCountAt, namesIndexAt;
  // Within a section header, after its 32-bit name offset at 0.
  std::uint64_t offsetIn, sizeIn;
  std::uint16_t headerSize;
  bool wide;
};

constexpr Layout kElf32{0x20, 0x2E, 0x30, 0x32, 16, 20, 40, false};
constexpr Layout kElf64{0x28, 0x3A, 0x3C, 0x3E, 24, 32, 64, true};

// Section headers and the table of section names are read whole, each in one
// read; a file claiming more than these is none of ours.
constexpr std::uint16_t kLargestHeader = 256;
constexpr std::uint64_t kLargestNames = 1 << 20;

struct SectionHeader {
  std::uint32_t name;
  std::uint64_t offset;
  std::uint64_t size;
};

class ElfFile {
 public:
  ElfFile(const ReadAt& read, const Layout& layout) : read_(read), layout_(layout) {}

  std::optional<FileVersion> version() const {
    const auto table = wordAt(read_, layout_.tableOffsetAt);
    const auto entrySize = readLittleEndian<std::uint16_t>(read_, layout_.entrySizeAt);
    const auto count = readLittleEndian<std::uint16_t>(read_, layout_.entryCountAt);
    const auto namesIndex = readLittleEndian<std::uint16_t>(read_, layout_.namesIndexAt);
    // An index at or past the count names no header; this also turns away a count of 0.
    if (!table || !entrySize || !count || !namesIndex || *namesIndex >= *count) return std::nullopt;
    // Larger entries are accepted because entrySize serves as the stride; smaller ones would let
    // field reads run into the next entry.
    if (*entrySize < layout_.headerSize || *entrySize > kLargestHeader) return std::nullopt;
    std::vector<std::uint8_t> headers(std::size_t{*count} * *entrySize);
    if (!read_(*table, headers)) return std::nullopt;
    // Only a view: headers must stay alive and unresized while inTable is used.
    const ReadAt inTable = readFromMemory(headers);

    const auto names = sectionAt(inTable, std::uint64_t{*namesIndex} * *entrySize);
    // The size comes from the file, so it is bounded before memory is allocated for it.
    if (!names || names->size > kLargestNames) return std::nullopt;
    std::vector<std::uint8_t> nameBytes(static_cast<std::size_t>(names->size));
    if (!read_(names->offset, nameBytes)) return std::nullopt;
    for (std::uint16_t i = 0; i < *count; ++i) {
      const auto section = sectionAt(inTable, std::uint64_t{i} * *entrySize);
      if (!section) return std::nullopt;
      // A section too small for the record is passed over, but the first with the right name and
      // enough room settles the result, even when its signature is wrong.
      if (section->size >= kFixedFileInfoSize && isNamed(nameBytes, section->name))
        return readFixedFileInfo(read_, section->offset);
    }
    return std::nullopt;
  }

 private:
  std::optional<std::uint64_t> wordAt(const ReadAt& read, std::uint64_t offset) const {
    if (layout_.wide) return readLittleEndian<std::uint64_t>(read, offset);
    const auto word = readLittleEndian<std::uint32_t>(read, offset);
    return word ? std::optional<std::uint64_t>(*word) : std::nullopt;
  }

  std::optional<SectionHeader> sectionAt(const ReadAt& table, std::uint64_t header) const {
    const auto name = readLittleEndian<std::uint32_t>(table, header);
    const auto offset = wordAt(table, header + layout_.offsetIn);
    const auto size = wordAt(table, header + layout_.sizeIn);
    if (!name || !offset || !size) return std::nullopt;
    return SectionHeader{*name, *offset, *size};
  }

  static bool isNamed(std::span<const std::uint8_t> names, std::uint32_t nameOffset) {
    // sizeof counts the terminating NUL, so a longer name that merely starts the same does not
    // match.
    const std::size_t length = sizeof kVersionSectionName;
    if (nameOffset > names.size() || names.size() - nameOffset < length) return false;
    return std::memcmp(names.data() + nameOffset, kVersionSectionName, length) == 0;
  }

  const ReadAt& read_;
  const Layout& layout_;
};

}  // namespace

std::optional<FileVersion> readElfVersion(const ReadAt& read) {
  std::array<std::uint8_t, 6> ident{};
  // The literal is split because the hex escape would otherwise take the E as another digit.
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
