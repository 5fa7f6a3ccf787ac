#include <gtest/gtest.h>
#include <sys/stat.h>

#include <system_error>

#include "core/base/atomic_file.h"
#include "tests/common/temp_dir.h"

namespace vantrell {
namespace {

// Whole files are read straight into their buffer, sized by what the file
// system reports; every size around the edges of that reads back exactly.
TEST(WholeFile, ReadsEveryByteOfFilesOfAnySize) {
  const test::TempDir folder;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                 std::size_t{65537}, std::size_t{300001}}) {
    std::string written(size, '\0');
    for (std::size_t i = 0; i < size; ++i) written[i] = static_cast<char>(i * 7 + i / 251);
    test::writeFile(folder / "f", written);
    std::string read = "left over";
    ASSERT_TRUE(readWholeFile(folder / "f", read)) << size;
    EXPECT_EQ(read, written) << size;
  }
}

// Files whose size the system does not know in advance (it reports 0 for
// those of /proc) are read to their end all the same.
TEST(WholeFile, ReadsAFileLongerThanItsReportedSize) {
  const std::filesystem::path file = "/proc/self/mountinfo";
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  ASSERT_EQ(st.st_size, 0);
  std::string read;
  ASSERT_TRUE(readWholeFile(file, read));
  EXPECT_GT(read.size(), 64u);
  EXPECT_EQ(read.back(), '\n');
  EXPECT_EQ(read.find('\0'), std::string::npos);
}

TEST(WholeFile, AMissingFileIsNoneAndAnythingButAFileIsRefused) {
  const test::TempDir folder;
  std::string read = "left over";
  EXPECT_FALSE(readWholeFile(folder / "missing", read));
  EXPECT_EQ(read, "");
  EXPECT_FALSE(readWholeFile(folder / "missing" / "below", read));
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  for (const auto& path : {folder.path(), folder / "fifo"})
    EXPECT_THROW(readWholeFile(path, read), std::system_error) << path;
}

}  // namespace
}  // namespace vantrell
