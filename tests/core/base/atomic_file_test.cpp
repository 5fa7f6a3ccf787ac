#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "core/base/atomic_file.h"
#include "tests/common/temp_dir.h"

namespace vantrell {
namespace {

struct Owner {
  uid_t uid;
  gid_t gid;
};

// An owner other than this process's own that it may give a file: any for the
// superuser, else a supplementary group of its own. None when there is none.
std::optional<Owner> anotherOwner() {
  if (::geteuid() == 0) return Owner{65534, 65534};
  std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
  groups.resize(static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
  for (const gid_t group : groups)
    if (group != ::getegid()) return Owner{::geteuid(), group};
  return std::nullopt;
}

struct stat statusOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// A document shared with a group (or saved by an administrator for a user)
// stays theirs once saved: the new content would otherwise belong to the one
// who saved it, and the others could no longer write it. Saved directly and
// through a link to it.
TEST(ReplaceFile, KeepsTheOwnerAndGroupOfTheReplacedFile) {
  const auto owner = anotherOwner();
  if (!owner) GTEST_SKIP() << "this process can give a file no owner but its own";
  for (const bool throughLink : {false, true}) {
    const test::TempDir folder;
    const std::filesystem::path file = folder / "shared.cmd";
    test::writeFile(file, "old");
    ASSERT_EQ(::chown(file.c_str(), owner->uid, owner->gid), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    const std::filesystem::path saved = throughLink ? folder / "link.cmd" : file;
    if (throughLink) std::filesystem::create_symlink("shared.cmd", saved);

    replaceFileAtomically(saved, "new");

    const struct stat st = statusOf(file);
    EXPECT_EQ(test::readFile(file), "new") << throughLink;
    EXPECT_EQ(st.st_uid, owner->uid) << throughLink;
    EXPECT_EQ(st.st_gid, owner->gid) << throughLink;
    EXPECT_EQ(st.st_mode & 07777, 0664u) << throughLink;
    EXPECT_EQ(std::filesystem::is_symlink(saved), throughLink);
  }
}

// Another program saves the same file while this save's finished temporary
// file waits to replace it: each takes the other's temporary file for none of
// a crash's leftovers, and both saves succeed, the later rename winning.
TEST(ReplaceFile, TwoSavesOfOneFileAtOnceBothSucceed) {
  const test::TempDir folder;
  const std::filesystem::path file = folder / "doc.cmd";
  test::writeFile(file, "old");
  bool otherSaved = false;
  EXPECT_NO_THROW(replaceFileAtomically(file, "first", [&](const std::filesystem::path&) {
    replaceFileAtomically(file, "second");
    otherSaved = true;
  }));
  EXPECT_TRUE(otherSaved);
  EXPECT_EQ(test::readFile(file), "first");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"doc.cmd"});
}

// In a folder with the sticky bit only a file's owner may replace it: a
// document there that its owner lets others write is saved where it stands,
// and stays its owner's.
TEST(ReplaceFile, SavesAnotherUsersWritableFileInAStickyFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs two users";
  const test::TempDir folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 01777), 0);
  const std::filesystem::path file = folder / "shared.cmd";
  test::writeFile(file, "the old content, longer than the new");
  ASSERT_EQ(::chown(file.c_str(), 12345, 12345), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);

  const pid_t saver = ::fork();
  if (saver == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    try {
      replaceFileAtomically(file, "new");
    } catch (const std::exception&) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(saver, &status, 0), saver);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "1: the save failed";

  EXPECT_EQ(test::readFile(file), "new");
  EXPECT_EQ(statusOf(file).st_uid, 12345u);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"shared.cmd"});
}

}  // namespace
}  // namespace vantrell
