/*
 * Tests how a version number is read from PE and ELF binaries and how a file becomes a listing row
 * of name, version, size and date. Real files are read by path first. Later tests load such files
 * into memory and hand readVersion a callback over the bytes, so they can cut the data short,
 * alter single header bytes or count the reads. A file without a version gives an empty result,
 * which formatVersion turns into an empty string.
 */
#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/version.h"
#include "core/version_info/file_listing.h"
#include "core/version_info/file_version.h"
#include "tests/common/temp_dir.h"

namespace {

using namespace vantrell;
using namespace vantrell::version_info;
using test::TempDir;

const std::filesystem::path kPeDir = VANTRELL_TEST_PE_DIR;
const std::filesystem::path kProgramDir = VANTRELL_PROGRAM_DIR;
const std::filesystem::path kTestPluginDir = VANTRELL_TEST_PLUGIN_DIR;

// Unsigned bytes matter for the header arithmetic below: a plain char of 0xFF can be negative and
// would set all the upper bits when combined with others.
std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file) {
  const std::string text = test::readFile(file);
  return {text.begin(), text.end()};
}

struct VersionCase {
  std::filesystem::path file;
  std::string version;
};

TEST(FileVersion, IsReadFromWindowsFilesAndFromOurOwnBinaries) {
  const VersionCase cases[] = {
      {kPeDir / "with_version_i686.dll", "3.14.15.926"},
      {kPeDir / "with_version_x86_64.dll", "3.14.15.926"},
      {kPeDir / "without_version_i686.dll", ""},
      {kPeDir / "without_version_x86_64.dll", ""},
      {kProgramDir / "ex_cmd.dll", kProgramVersion},
      {kProgramDir / "im_cmd.dll", kProgramVersion},
      {kProgramDir / "vantrell-tool", kProgramVersion},
      {kTestPluginDir / "im_default.dll", ""},
      {kPeDir / "no such file.dll", ""},
      {kPeDir, ""},
  };
  // A missing file and a folder take the same path as a real binary: reading them must not throw,
  // and the result must format as an empty string.
  for (const auto& c : cases) EXPECT_EQ(formatVersion(readFileVersion(c.file)), c.version) << c.file;
}

TEST(FileVersion, ACutFileGivesNoVersionOrTheWholeOne) {
  for (const auto& file :
       {kPeDir / "with_version_i686.dll", kPeDir / "with_version_x86_64.dll", kProgramDir / "ex_cmd.dll"}) {
    const auto bytes = bytesOf(file);
    const auto whole = readVersion(readFromMemory(bytes));
    ASSERT_TRUE(whole) << file;
    // Every prefix of the small Windows files; every 61st of the larger ELF file.
    const std::size_t step = bytes.size() > 16384 ? 61 : 1;
    // Starts with no bytes at all and stops before the full length; the larger file is cut at 0,
    // 61, 122 and so on.
    for (std::size_t length = 0; length < bytes.size(); length += step) {
      const auto cut = readVersion(readFromMemory(std::span(bytes).first(length)));
      // Either answer is right for a cut file, but a version put together from half-read fields is
      // not.
      if (cut) {
        EXPECT_EQ(*cut, *whole) << file << " cut at " << length;
      }
    }
  }
}

TEST(FileVersion, HeadersPointingOutsideTheFileGiveNoVersion) {
  auto bytes = bytesOf(kPeDir / "with_version_x86_64.dll");
  // The DOS header keeps the offset of the PE header at 0x3C. Two of its four bytes are enough
  // while the offset is below 65,536: 0x80 and 0x01 give 0x180.
  const std::uint32_t peOffset = bytes[0x3C] | bytes[0x3D] << 8;
  struct Patch {
    std::size_t at;
    std::uint8_t value;
  } patches[] = {
      {0x3C + 3, 0x7F},      // the PE header far beyond the end
      {peOffset + 6, 0xFF},  // thousands of sections
      {peOffset + 6 + 1, 0xFF},
      {peOffset + 20, 0x00},  // an optional header too small for its directories
  };
  for (const Patch& patch : patches) {
    // Each patch gets a fresh copy, so one kind of damage cannot hide behind another.
    auto hostile = bytes;
    hostile[patch.at] = patch.value;
    EXPECT_FALSE(readVersion(readFromMemory(hostile))) << "patched at " << patch.at;
  }
}

// A file may claim 65,535 sections, of any size: their headers and names
// are read in a few reads, not one per field (the About box reads every DLL
// of the program folder while the window waits).
TEST(FileVersion, ManySectionsCostAFewReads) {
  std::vector<std::uint8_t> zeroSizedHeaders(64);
  std::copy_n("\x7F\x45\x4C\x46\x02\x01", 6, zeroSizedHeaders.begin());  // ELF, 64-bit, little-endian
  zeroSizedHeaders[0x3C] = zeroSizedHeaders[0x3D] = 0xFF;  // 65,535 headers of size 0, all at 0

  std::vector<std::uint8_t> manyHeaders = zeroSizedHeaders;
  manyHeaders[0x28] = 64;  // headers right after this one,
  manyHeaders[0x3A] = 64;  // each of the usual size,
  manyHeaders[0x3E] = 1;   // the names in the second
  // The whole claimed table lies inside the data, 4 MiB with the ELF header, so it cannot be
  // turned down for running past the end.
  manyHeaders.resize(64 + 65535 * 64);
  // Byte 33 is the second byte of the little-endian section size, so a 1 there means 256.
  for (std::size_t header = 64; header < manyHeaders.size(); header += 64) manyHeaders[header + 33] = 1;  // 256 bytes

  auto manySections = bytesOf(kPeDir / "with_version_x86_64.dll");
  const std::uint32_t peOffset = manySections[0x3C] | manySections[0x3D] << 8;
  manySections[peOffset + 6] = manySections[peOffset + 7] = 0xFF;
  // Room for the claimed headers of 40 bytes each. It is added at the end, so the real sections
  // and the version stay where they were.
  manySections.resize(manySections.size() + 65535 * 40);

  const struct {
    const char* name;
    const std::vector<std::uint8_t>& bytes;
    std::string version;
  } cases[] = {
      {"ELF, headers of size 0", zeroSizedHeaders, ""},
      {"ELF, 65,535 sections", manyHeaders, ""},
      {"PE, 65,535 sections", manySections, "3.14.15.926"},
  };
  for (const auto& c : cases) {
    int reads = 0;
    const ReadAt inMemory = readFromMemory(c.bytes);
    // Counts calls, not bytes. One read for each of the 65,535 sections would go far past the
    // limit of 64.
    const auto version = readVersion([&](std::uint64_t offset, std::span<std::uint8_t> out) {
      ++reads;
      return inMemory(offset, out);
    });
    EXPECT_EQ(formatVersion(version), c.version) << c.name;
    EXPECT_LT(reads, 64) << c.name;
  }
}

// Sizes are rounded down. The last case needs more than 32 bits: 5 GiB is 5 * 1024 * 1024 =
// 5242880 kb.
TEST(FileListing, SizeInWholeKilobytes) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 kb"}, {1023, "0 kb"}, {1024, "1 kb"}, {2047, "1 kb"}, {2048, "2 kb"}, {5ull << 30, "5242880 kb"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(sizeText(bytes), text) << bytes;
}

TEST(FileListing, RowOfARealFile) {
  TempDir folder;
  test::writeFile(folder / "small.dll", std::string(2047, 'x'));
  test::writeFile(folder / "exact.dll", std::string(2048, 'x'));
  // 5 March 2005 at noon, local time.
  std::tm noon{};
  // tm_year counts from 1900 and tm_mon from 0, so 105 and 2 mean March 2005.
  noon.tm_year = 105;
  noon.tm_mon = 2;
  noon.tm_mday = 5;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const timeval times[2] = {{std::mktime(&noon), 0}, {std::mktime(&noon), 0}};
  ASSERT_EQ(::utimes((folder / "small.dll").c_str(), times), 0);

  EXPECT_EQ(listFile(folder / "small.dll", '/'), (FileListing{"small.dll", "", "1 kb", "05/03/2005"}));
  EXPECT_EQ(listFile(folder / "small.dll", '-').date, "05-03-2005");
  EXPECT_EQ(listFile(folder / "exact.dll", '/').size, "2 kb");
  // A missing file still gets a row with its name; the other three texts stay empty.
  EXPECT_EQ(listFile(folder / "gone.dll", '/'), (FileListing{"gone.dll", "", "", ""}));
  EXPECT_EQ(listFile(kPeDir / "with_version_i686.dll", '.').version, "3.14.15.926");
}

}  // namespace
