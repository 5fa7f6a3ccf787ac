/*
 * Finds the fixed version record in a PE file by following its headers and its resource tree.
 * readHeaders checks the signatures, fills sections_ and resourceOffset_, and must succeed before
 * the rest, because versionData relies on both. versionData descends three directory levels to the
 * data's place in the file, and fixedInfoOf checks the block there before readFixedFileInfo
 * decodes it. Missing or cut data at any step gives nullopt.
 */
#include "core/version_info/pe_version.h"

#include <cstdint>
#include <vector>

namespace vantrell::version_info {
namespace {

constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kVersionResourceType = 16;
// Set in an entry's offset field when it leads to another directory; the other 31 bits are the
// offset from the start of the resource data.
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;
// Entries beyond this are not looked at: real files hold a handful per level.
constexpr std::uint32_t kMostEntries = 4096;

struct Section {
  std::uint32_t virtualAddress;
  std::uint32_t virtualSize;
  std::uint32_t rawSize;
  std::uint32_t rawOffset;
};

class PeFile {
 public:
  explicit PeFile(const ReadAt& read) : read_(read) {}

  std::optional<FileVersion> version() {
    if (!readHeaders()) return std::nullopt;
    const auto data = versionData();
    if (!data) return std::nullopt;
    return fixedInfoOf(*data);
  }

 private:
  template <typename T>
  std::optional<T> at(std::uint64_t offset) const {
    return readLittleEndian<T>(read_, offset);
  }

  // DOS stub, PE signature, file header, optional header, section table.
  bool readHeaders() {
    const auto mz = at<std::uint16_t>(0);
    const auto peOffset = at<std::uint32_t>(0x3C);
    if (!mz || *mz != 0x5A4D || !peOffset) return false;
    const auto signature = at<std::uint32_t>(*peOffset);
    const auto sectionCount = at<std::uint16_t>(*peOffset + 6);
    const auto optionalSize = at<std::uint16_t>(*peOffset + 20);
    if (!signature || *signature != 0x00004550 || !sectionCount || !optionalSize) return false;

    const std::uint64_t optional = std::uint64_t{*peOffset} + 24;
    const auto magic = at<std::uint16_t>(optional);
    if (!magic || (*magic != 0x10B && *magic != 0x20B)) return false;
    // The directory count sits 92 bytes into a 32-bit optional header and 108 into a 64-bit one,
    // whose wider address fields push it back.
    const std::uint64_t countAt = optional + (*magic == 0x10B ? 92 : 108);
    const auto directoryCount = at<std::uint32_t>(countAt);
    if (!directoryCount || *directoryCount <= kResourceDirectoryIndex) return false;
    const std::uint64_t directory = countAt + 4 + 8 * kResourceDirectoryIndex;
    // The resource entry is 8 bytes long: with magic 0x10B it spans bytes 112 to 119, so the
    // optional header must be at least 120 bytes.
    if (directory + 8 > optional + *optionalSize) return false;
    const auto resourceRva = at<std::uint32_t>(directory);
    if (!resourceRva || *resourceRva == 0) return false;
    resourceRva_ = *resourceRva;

    // The section table in one read: a file may claim 65,535 sections.
    std::vector<std::uint8_t> table(40ull * *sectionCount);
    if (!read_(optional + *optionalSize, table)) return false;
    const ReadAt inTable = readFromMemory(table);
    for (std::uint32_t i = 0; i < *sectionCount; ++i) {
      const std::uint64_t header = 40ull * i;
      // The dereferences need no check: the table was read whole, and the fields used end at byte
      // 24 of each 40-byte header.
      sections_.push_back({*readLittleEndian<std::uint32_t>(inTable, header + 12),
                           *readLittleEndian<std::uint32_t>(inTable, header + 8),
                           *readLittleEndian<std::uint32_t>(inTable, header + 16),
                           *readLittleEndian<std::uint32_t>(inTable, header + 20)});
    }
    const auto resourceOffset = fileOffsetOf(resourceRva_);
    if (!resourceOffset) return false;
    resourceOffset_ = *resourceOffset;
    return true;
  }

  // Where the byte at a relative virtual address lies in the file.
  std::optional<std::uint64_t> fileOffsetOf(std::uint32_t rva) const {
    for (const Section& s : sections_) {
      // For an rva below the section this wraps to a huge number, which the first test below
      // rejects. Past rawSize a section has no bytes in the file. With virtualAddress 0x3000 and
      // rawOffset 0x1200, rva 0x3010 gives 0x1210.
      const std::uint64_t delta = std::uint64_t{rva} - s.virtualAddress;
      if (rva >= s.virtualAddress && delta < s.rawSize && delta < std::max(s.virtualSize, s.rawSize))
        return std::uint64_t{s.rawOffset} + delta;
    }
    return std::nullopt;
  }

  // The entry of a resource directory whose id matches (any entry when no id
  // is given); its offset field as stored.
  std::optional<std::uint32_t> entryOf(std::uint32_t directoryOffset, std::optional<std::uint32_t> id) const {
    // directoryOffset counts from the start of the resource data, not from the parent directory.
    const std::uint64_t directory = resourceOffset_ + directoryOffset;
    const auto named = at<std::uint16_t>(directory + 12);
    const auto ids = at<std::uint16_t>(directory + 14);
    if (!named || !ids) return std::nullopt;
    const std::uint32_t count = std::min<std::uint32_t>(std::uint32_t{*named} + *ids, kMostEntries);
    std::vector<std::uint8_t> entries(8ull * count);
    if (!read_(directory + 16, entries)) return std::nullopt;
    const ReadAt inDirectory = readFromMemory(entries);
    for (std::uint32_t i = 0; i < count; ++i) {
      const auto name = *readLittleEndian<std::uint32_t>(inDirectory, 8ull * i);
      // An entry named by a string has the high bit set in this field, so it cannot equal type 16.
      if (!id || name == *id) return *readLittleEndian<std::uint32_t>(inDirectory, 8ull * i + 4);
    }
    return std::nullopt;
  }

  // Type 16, its first name, that name's first language: a data entry
  // giving the resource's address and size.
  std::optional<std::pair<std::uint64_t, std::uint32_t>> versionData() const {
    auto names = entryOf(0, kVersionResourceType);
    if (!names || !(*names & kSubdirectoryBit)) return std::nullopt;
    auto languages = entryOf(*names & ~kSubdirectoryBit, std::nullopt);
    if (!languages || !(*languages & kSubdirectoryBit)) return std::nullopt;
    auto data = entryOf(*languages & ~kSubdirectoryBit, std::nullopt);
    // Here the bit must be clear: the language level points to a data entry, not to another
    // directory.
    if (!data || (*data & kSubdirectoryBit)) return std::nullopt;
    const auto dataRva = at<std::uint32_t>(resourceOffset_ + *data);
    const auto dataSize = at<std::uint32_t>(resourceOffset_ + *data + 4);
    if (!dataRva || !dataSize) return std::nullopt;
    // Unlike the directory offsets, the data entry's address is relative to the loaded image, so
    // it goes through the section table.
    const auto offset = fileOffsetOf(*dataRva);
    if (!offset) return std::nullopt;
    return std::make_pair(*offset, *dataSize);
  }

  // VS_VERSIONINFO: three 16-bit fields, the key "VS_VERSION_INFO" in UTF-16
  // with its terminator, padding to 32 bits, then the fixed record.
  std::optional<FileVersion> fixedInfoOf(std::pair<std::uint64_t, std::uint32_t> data) const {
    static constexpr char kKey[] = "VS_VERSION_INFO";
    const auto [offset, size] = data;
    const auto valueLength = at<std::uint16_t>(offset + 2);
    if (!valueLength || *valueLength < kFixedFileInfoSize) return std::nullopt;
    // sizeof kKey is 16, so the terminator is compared too.
    for (std::size_t i = 0; i < sizeof kKey; ++i) {
      const auto unit = at<std::uint16_t>(offset + 6 + 2 * i);
      if (!unit || *unit != static_cast<unsigned char>(kKey[i])) return std::nullopt;
    }
    // Adding 3 and clearing the two low bits rounds up to a multiple of 4: 6 + 32 = 38 becomes 40,
    // so the block must hold at least 92 bytes.
    const std::uint64_t fixed = (6 + 2 * sizeof kKey + 3) & ~std::uint64_t{3};
    if (fixed + kFixedFileInfoSize > size) return std::nullopt;
    return readFixedFileInfo(read_, offset + fixed);
  }

  const ReadAt& read_;
  std::vector<Section> sections_;
  std::uint32_t resourceRva_ = 0;
  std::uint64_t resourceOffset_ = 0;
};

}  // namespace

std::optional<FileVersion> readPeVersion(const ReadAt& read) { return PeFile(read).version(); }

}  // namespace vantrell::version_info
