#include "core/update/release_install.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/localisation/message.h"
#include "tests/common/temp_dir.h"

namespace vantrell::update {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;
using ::testing::HasSubstr;

struct Release {
  std::vector<std::unique_ptr<StagingFile>> staged;
  std::vector<std::string> names;
};

// "old.txt" replaces a file of the folder, "new.txt" is a file it did not have.
Release stagedRelease(const std::filesystem::path& folder) {
  std::filesystem::create_directory(folder / "staging");
  Release release;
  for (const char* name : {"old.txt", "new.txt"}) {
    auto file = std::make_unique<StagingFile>(folder / "staging");
    file->append(std::string("new ") + name);
    file->complete(folder / name, 0644);
    release.staged.push_back(std::move(file));
    release.names.emplace_back(name);
  }
  return release;
}

// A file that cannot be put back: a folder with a file in it took its place.
void blocked(const std::filesystem::path& file) {
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  writeFile(file / "inside", "x");
}

// When the record fails after every file is in place, each file goes back;
// where one cannot, the error says which, beside the error that undid the
// release, so the user is never told that nothing changed.
TEST(ReleaseInstall, AFailedRecordTakesBackEveryFileAndNamesThoseThatCouldNotBe) {
  const struct {
    const char* what;
    std::vector<const char*> blockedNames;
    const char* named;
  } cases[] = {
      {"every file goes back", {}, nullptr},
      {"the replaced file cannot", {"old.txt"}, "(old.txt)"},
      {"the new file cannot", {"new.txt"}, "(new.txt)"},
      {"neither can", {"old.txt", "new.txt"}, "(old.txt, new.txt)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir folder;
    writeFile(folder / "old.txt", "old");
    const Release release = stagedRelease(folder.path());
    try {
      installRelease(release.staged, release.names, [&] {
        for (const char* name : c.blockedNames) blocked(folder / name);
        throw std::runtime_error("the disk is full");
      });
      ADD_FAILURE() << "no error";
    } catch (const Message& error) {
      ASSERT_NE(c.named, nullptr) << messageText(error);
      EXPECT_EQ(error.resource().id, res::kNotPutBack.id);
      EXPECT_THAT(messageText(error), HasSubstr("the disk is full"));
      EXPECT_THAT(messageText(error), HasSubstr(c.named));
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(c.named, nullptr) << error.what();
      EXPECT_STREQ(error.what(), "the disk is full");
    }
    const auto isBlocked = [&](const char* name) {
      return std::find_if(c.blockedNames.begin(), c.blockedNames.end(),
                          [&](const char* b) { return std::string(b) == name; }) != c.blockedNames.end();
    };
    if (!isBlocked("old.txt")) {
      EXPECT_EQ(readFile(folder / "old.txt"), "old");
    }
    if (!isBlocked("new.txt")) {
      EXPECT_FALSE(std::filesystem::exists(folder / "new.txt"));
    }
  }
}

}  // namespace
}  // namespace vantrell::update
