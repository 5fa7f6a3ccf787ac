/*
 * Checks wildcard matching, the normalising of file masks, the folder search and the times it
 * reports. The search tests follow one path: set a mask and the public fields of a TFindFile,
 * attach handlers, then call Execute, which has raised its events by the time it returns. Recorder
 * and findNames turn such a run into event lines or a sorted list of names, since a file system
 * may list entries in any order. Most searches run over a small tree that a fixture builds anew
 * for each test, so a test may add or change files freely.
 */
#include "core/base/find_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <fcntl.h>
#include <algorithm>
#include <cstdlib>
#include <map>

#include "core/base/wildcard.h"
#include "tests/common/temp_dir.h"

namespace vantrell {
namespace {

using test::TempDir;
using test::writeFile;

// Records every event of a search as one line each.
struct Recorder {
  std::vector<std::string> events;
  std::vector<std::string> names;

  void attach(TFindFile& finder) {
    finder.OnBeforeDirSearched = [this](TFindFile&, const std::string& dir) { events.push_back("before " + dir); };
    finder.OnAfterDirSearched = [this](TFindFile&, const std::string& dir) { events.push_back("after " + dir); };
    finder.OnFileFound = [this](TFindFile&, const std::string& name, const std::string& shortName,
                                const std::string& path, TFileType, TDateTime, TDateTime, TDateTime, std::uint32_t) {
      EXPECT_EQ(shortName, name);
      events.push_back("found " + path + name);
      names.push_back(name);
    };
  }
  // Sorts a copy in byte order and leaves names in the order of discovery. A dot comes before
  // capitals and capitals before small letters, hence .hidden.dll, README, a.dll.bak in the
  // expected lists.
  std::vector<std::string> sortedNames() const {
    auto sorted = names;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }
};

std::vector<std::string> findNames(const std::string& root, std::string_view mask, bool recurse = false,
                                   bool details = true) {
  TFindFile finder;
  finder.setFileMask(mask);
  finder.RecurseDirectories = recurse;
  finder.NeedsFileDetails = details;
  finder.RootDirectory = root;
  Recorder recorder;
  recorder.attach(finder);
  finder.Execute();
  return recorder.sortedNames();
}

TEST(Wildcard, MatchesAsTheWindowsFileFunctions) {
  // A mask must cover the whole name: *.dll refuses a.dll.bak. A question mark takes exactly one
  // character, so a?c refuses ac, while a star may take none, so *.dll accepts .dll. The parts of
  // a mask cannot share characters, so *a*a needs two letters a. A final .* also accepts a name
  // with no dot, as noext.* does with noext, and an empty mask does not match x.
  const struct {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"ex_cmd.dll", "ex_*.dll", true},
      {"EX_CMD.DLL", "ex_*.dll", true},
      {"im_cmd.dll", "ex_*.dll", false},
      {"a.dllx", "*.dll*", true},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"readme", "*.*", true},
      {"a.b.c", "*.c", true},
      {"", "*", true},
      {"x", "", false},
      {"noext", "noext.*", true},
      {"a", "*a*a", false},
      {"setup.DLL", "*.dll", true},
      {".dll", "*.dll", true},
      {"dll", "*.dll", false},
      {"a.dll.bak", "*.dll", false},
      {"a.dl", "*.dll", false},
      {"x", "*x", true},
      {"", "*x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(matchesWildcard(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST(FindFile, FreshComponentHasItsDefaultsAndFindsNothing) {
  TFindFile finder;
  EXPECT_EQ(finder.FileMask(), "*.*");
  EXPECT_TRUE(finder.RecurseDirectories);
  EXPECT_EQ(finder.RootDirectory, "");
  Recorder recorder;
  recorder.attach(finder);
  finder.Execute();
  EXPECT_TRUE(recorder.events.empty());
}

TEST(FindFile, MaskTextIsNormalised) {
  // Commas and semicolons both separate; items are trimmed, lowered, sorted and freed of
  // duplicates, and an empty result becomes *.*. One trailing separator adds no item, but an empty
  // item in the middle survives: a;;b gives the items a, nothing and b, and nothing sorts first,
  // so ;a;b is read back.
  const struct {
    const char* written;
    const char* read;
  } cases[] = {
      {"", "*.*"},
      {" \t ", "*.*"},
      {"IM_*.DLL , EX_*.DLL", "ex_*.dll;im_*.dll"},
      {"*.lng;*.lng", "*.lng"},
      {"b;a;", "a;b"},
      {"a;;b", ";a;b"},
      {"*.DLL", "*.dll"},
      {" x ,", "x"},
  };
  TFindFile finder;
  for (const auto& c : cases) {
    finder.setFileMask(c.written);
    EXPECT_EQ(finder.FileMask(), c.read) << '"' << c.written << '"';
  }
}

class FindFileFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"ex_cmd.dll", "im_cmd.dll", "x.dllx", "README", "notes.txt", "deutsch.lng", "a.dll.bak"})
      writeFile(dir / name, "x");
    std::filesystem::create_directory(dir / "sub");
    // A folder that passes the search's file filter because its leading dot makes it hidden. It is
    // therefore reported like a file, while the plain folder sub is not.
    std::filesystem::create_directory(dir / ".hidden.dll");
    writeFile(dir / "sub" / "inner.dll", "x");
  }
  std::string root() const { return dir.path().string(); }
  TempDir dir;
};

TEST_F(FindFileFolder, MasksSelectByLiteralExtension) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(findNames(root(), "*.dll"), (Names{".hidden.dll", "ex_cmd.dll", "im_cmd.dll"}));
  EXPECT_EQ(findNames(root(), "ex_*.dll"), (Names{"ex_cmd.dll"}));
  EXPECT_EQ(findNames(root(), "*.*"), (Names{".hidden.dll", "README", "a.dll.bak", "deutsch.lng", "ex_cmd.dll",
                                             "im_cmd.dll", "notes.txt", "x.dllx"}));
  // A mask without a dot asks for names without an extension, which leaves README only; *.* is the
  // mask that takes every name.
  EXPECT_EQ(findNames(root(), "*"), (Names{"README"}));
  // The search takes the extension literally, so a question mark there stands for no letter,
  // unlike in matchesWildcard.
  EXPECT_EQ(findNames(root(), "*.d?l"), (Names{}));
  EXPECT_EQ(findNames(root(), "*.DLL,*.LNG"), (Names{".hidden.dll", "deutsch.lng", "ex_cmd.dll", "im_cmd.dll"}));
}

TEST_F(FindFileFolder, RootListTrailingSeparatorsAndStops) {
  using Names = std::vector<std::string>;
  TempDir other;
  writeFile(other / "other.dll", "x");
  EXPECT_EQ(findNames(root() + "/", "ex_*.dll"), (Names{"ex_cmd.dll"}));
  EXPECT_EQ(findNames(" " + root() + " ;" + other.path().string(), "*.dll"),
            (Names{".hidden.dll", "ex_cmd.dll", "im_cmd.dll", "other.dll"}));
  EXPECT_EQ(findNames(root() + "/missing;" + other.path().string(), "*.dll"), (Names{"other.dll"}));
  // An empty item ends the root list: the first folder is searched, root() behind the gap is not.
  // In the next line the gap comes first, so nothing is searched.
  EXPECT_EQ(findNames(other.path().string() + ";;" + root(), "*.dll"), (Names{"other.dll"}));
  EXPECT_EQ(findNames(";" + root(), "*.dll"), (Names{}));

  for (const std::string& folder : {root(), root() + "/"}) {
    TFindFile finder;
    finder.setFileMask("ex_*.dll");
    finder.RecurseDirectories = false;
    finder.RootDirectory = folder;
    std::string path;
    finder.OnFileFound = [&](TFindFile&, const std::string&, const std::string&, const std::string& p, TFileType,
                             TDateTime, TDateTime, TDateTime, std::uint32_t) { path = p; };
    finder.Execute();
    EXPECT_EQ(path, root() + "/");
  }
}

TEST_F(FindFileFolder, EventsPerMaskInSortedOrderAndRecursionAfterTheFolder) {
  TFindFile finder;
  finder.setFileMask("*.txt;*.dll");
  finder.RootDirectory = root();
  Recorder recorder;
  recorder.attach(finder);
  finder.Execute();
  const std::string top = root() + "/";
  const std::string sub = top + "sub/";
  // The closing slash matters: the entry .hidden.dll found in the top folder has none, so it does
  // not count as an event from inside that folder.
  const std::string hidden = top + ".hidden.dll/";
  // Within one scan the order is the file system's; compare scan by scan.
  std::vector<std::string> scans;
  for (const auto& e : recorder.events)
    if (e.starts_with("before") || e.starts_with("after")) scans.push_back(e);
  // Three folders, two masks each, and a before and an after event for each scan: 3 * 2 * 2 = 12.
  ASSERT_EQ(scans.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(scans.begin(), scans.begin() + 4),
            (std::vector<std::string>{"before " + top, "after " + top, "before " + top, "after " + top}));
  const auto firstSub = std::find_if(recorder.events.begin(), recorder.events.end(), [&](const std::string& e) {
    return e.find(sub) != std::string::npos || e.find(hidden) != std::string::npos;
  });
  // Searches backwards for the last entry of the top folder; a further slash behind the prefix
  // would mean an entry of a subfolder. base() of the reverse iterator points one past it, which
  // is where the after event of that scan stands, so the first subfolder event has to come later
  // still.
  const auto lastTopFile = std::find_if(recorder.events.rbegin(), recorder.events.rend(), [&](const std::string& e) {
    return e.starts_with("found " + top) && e.find('/', ("found " + top).size()) == std::string::npos;
  });
  EXPECT_LT(lastTopFile.base() - recorder.events.begin(), firstSub - recorder.events.begin());
  EXPECT_NE(std::find(recorder.events.begin(), recorder.events.end(), "found " + sub + "inner.dll"),
            recorder.events.end());
  // The *.dll scan precedes the *.txt scan in every folder.
  const auto dllScan = std::find(recorder.events.begin(), recorder.events.end(), "found " + top + "ex_cmd.dll");
  const auto txtScan = std::find(recorder.events.begin(), recorder.events.end(), "found " + top + "notes.txt");
  EXPECT_LT(dllScan, txtScan);
}

TEST_F(FindFileFolder, NoFoundHandlerMeansNoScans) {
  TFindFile finder;
  finder.RootDirectory = root();
  int events = 0;
  finder.OnBeforeDirSearched = [&](TFindFile&, const std::string&) { ++events; };
  finder.Execute();
  EXPECT_EQ(events, 0);
}

TEST_F(FindFileFolder, AttributesTimesAndSizes) {
  writeFile(dir / "plain.bin", std::string(1234, 'z'));
  writeFile(dir / "locked.bin", "x");
  ::chmod((dir / "locked.bin").c_str(), 0444);
  writeFile(dir / "old.bin", "x");
  const utimbuf seventies{157766400, 157766400};  // 1975
  ::utime((dir / "old.bin").c_str(), &seventies);
  writeFile(dir / "dated.bin", "x");
  const utimbuf dated{1700000001, 1700000001};  // 2023-11-14 22:13:21 UTC
  ::utime((dir / "dated.bin").c_str(), &dated);
  {
    const int fd = ::open((dir / "huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
    // Gives the file a length of 5 GiB without writing data, so on a file system with sparse files
    // it takes almost no space.
    ASSERT_EQ(::ftruncate(fd, 5LL << 30), 0);
    ::close(fd);
  }

  ::setenv("TZ", "UTC", 1);
  ::tzset();
  struct Found {
    TFileType attributes;
    TDateTime created, written, accessed;
    std::uint32_t size;
  };
  std::map<std::string, Found> found;
  TFindFile finder;
  finder.RootDirectory = root();
  finder.RecurseDirectories = false;
  finder.OnFileFound = [&](TFindFile&, const std::string& name, const std::string&, const std::string&, TFileType a,
                           TDateTime c, TDateTime w, TDateTime r, std::uint32_t s) {
    found[name] = {a, c, w, r, s};
  };
  finder.Execute();

  EXPECT_EQ(found["plain.bin"].attributes, (TFileType{TFileAttr::ftNormal}));
  EXPECT_EQ(found["plain.bin"].size, 1234u);
  EXPECT_GT(found["plain.bin"].created, 40000.0);
  EXPECT_GT(found["plain.bin"].written, 40000.0);
  EXPECT_EQ(found["locked.bin"].attributes, (TFileType{TFileAttr::ftReadOnly}));
  EXPECT_EQ(found[".hidden.dll"].attributes, (TFileType{TFileAttr::ftHidden, TFileAttr::ftDirectory}));
  EXPECT_FALSE(found.contains("sub")) << "a plain folder does not pass the file filter";
  EXPECT_EQ(found["old.bin"].written, 0.0);
  EXPECT_EQ(found["old.bin"].accessed, 0.0);
  // 2023-11-14 is day 45244 after 1899-12-30; 22:13:21 rounds down to 22:13:20.
  EXPECT_DOUBLE_EQ(found["dated.bin"].written, 45244 + (22 * 3600 + 13 * 60 + 20) / 86400.0);
  // 5 GiB is 5368709120 bytes, too much for 32 bits. The size stops at the largest value; plain
  // truncation would give 1073741824.
  EXPECT_EQ(found["huge.bin"].size, 4294967295u);
}

TEST_F(FindFileFolder, ANamesOnlySearchFindsWhatAFullOneFinds) {
  std::filesystem::create_directory(dir / "locked.dll");
  ::chmod((dir / "locked.dll").c_str(), 0555);
  std::filesystem::create_symlink(dir / "ex_cmd.dll", dir / "link.dll");
  for (const char* mask : {"*.dll", "*.*", "*", "ex_*.dll"}) {
    EXPECT_EQ(findNames(root(), mask, false, false), findNames(root(), mask)) << mask;
    EXPECT_EQ(findNames(root(), mask, true, false), findNames(root(), mask, true)) << mask;
  }
  EXPECT_EQ(findNames(root(), "locked.dll", false, false), std::vector<std::string>{"locked.dll"})
      << "a read-only folder passes the file filter";

  TFindFile finder;
  finder.setFileMask("ex_cmd.dll");
  finder.NeedsFileDetails = false;
  finder.RootDirectory = root();
  // Starts at 1 so that the 0 below proves the handler ran and was given 0.
  std::uint32_t size = 1;
  finder.OnFileFound = [&](TFindFile&, const std::string&, const std::string&, const std::string&, TFileType, TDateTime,
                           TDateTime, TDateTime, std::uint32_t s) { size = s; };
  finder.Execute();
  EXPECT_EQ(size, 0u) << "no status was read";
}

TEST(FindFileTimes, DosRangeAndEvenSeconds) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // Times outside 1980 to 2107 give 0.0 at both ends. Days count from 1899-12-30, which puts
  // 1980-01-01 at 29221, and seconds are kept in steps of two, so 315532801 gives the same value
  // as 315532800.
  EXPECT_EQ(dosDateTimeFromUnix(0), 0.0);
  EXPECT_EQ(dosDateTimeFromUnix(315532799), 0.0);             // 1979-12-31 23:59:59
  EXPECT_DOUBLE_EQ(dosDateTimeFromUnix(315532800), 29221.0);  // 1980-01-01
  EXPECT_DOUBLE_EQ(dosDateTimeFromUnix(315532801), 29221.0);  // odd second rounds down
  EXPECT_GT(dosDateTimeFromUnix(4354819199), 0.0);            // 2107-12-31 23:59:59
  EXPECT_EQ(dosDateTimeFromUnix(4354819200), 0.0);            // 2108-01-01
  EXPECT_EQ(dosDateTimeFromUnix(-100), 0.0);
}

TEST_F(FindFileFolder, ThrowingHandlerClosesTheScanFirst) {
  TempDir later;
  writeFile(later / "later.dll", "x");
  TFindFile finder;
  finder.setFileMask("*.dll");
  finder.RootDirectory = root() + ";" + later.path().string();
  std::vector<std::string> events;
  finder.OnAfterDirSearched = [&](TFindFile&, const std::string& d) { events.push_back("after " + d); };
  finder.OnFileFound = [&](TFindFile&, const std::string& name, const std::string&, const std::string&, TFileType,
                           TDateTime, TDateTime, TDateTime, std::uint32_t) {
    events.push_back("found " + name);
    throw std::runtime_error("handler failed");
  };
  EXPECT_THROW(finder.Execute(), std::runtime_error);
  // One found and one after event: the exception leaves Execute only once the scan is closed, and
  // neither the next entry nor the second root is visited.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1], "after " + root() + "/");
}

TEST_F(FindFileFolder, MessagesAreHandledAfterEveryEntryAndCancelStops) {
  TFindFile finder;
  finder.setFileMask("*.*");
  finder.RecurseDirectories = false;
  finder.RootDirectory = root();
  int pumped = 0;
  int reported = 0;
  finder.ProcessMessages = [&] { ++pumped; };
  finder.OnFileFound = [&](TFindFile&, const std::string&, const std::string&, const std::string&, TFileType, TDateTime,
                           TDateTime, TDateTime, std::uint32_t) { ++reported; };
  finder.Execute();
  // Every entry the enumeration returns, "." and ".." and the plain folder included.
  EXPECT_EQ(pumped, 11);
  EXPECT_EQ(reported, 8);

  int cancels = 0;
  reported = 0;
  finder.OnCancel = [&](TFindFile&) { ++cancels; };
  finder.OnFileFound = [&](TFindFile& sender, const std::string&, const std::string&, const std::string&, TFileType,
                           TDateTime, TDateTime, TDateTime, std::uint32_t) {
    ++reported;
    // Called from inside the handler, so the search has to notice it before it reports another
    // entry. OnCancel is raised once.
    sender.Cancel();
  };
  finder.Execute();
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(cancels, 1);

  // A program that is closing stops the search after the entry at hand,
  // whichever comes first (it may be "." and report nothing).
  reported = 0;
  pumped = 0;
  // The finder was cancelled in the run before, yet this run starts afresh. Terminating is true
  // from the start, but the first entry is still finished and its messages handled, so pumped
  // becomes 1 and not 0.
  finder.Terminating = [] { return true; };
  finder.OnFileFound = [&](TFindFile&, const std::string&, const std::string&, const std::string&, TFileType, TDateTime,
                           TDateTime, TDateTime, std::uint32_t) { ++reported; };
  finder.Execute();
  EXPECT_EQ(pumped, 1);
  EXPECT_LE(reported, 1);
}

TEST_F(FindFileFolder, LinkBackUpTheTreeDoesNotLoop) {
  std::filesystem::create_directory_symlink(dir.path(), dir / "sub" / "loop");
  // If the link were followed, sub/loop/sub/inner.dll would be found as well and the list would
  // hold the name at least twice.
  EXPECT_EQ(findNames(root(), "inner.dll", true), (std::vector<std::string>{"inner.dll"}));
}

}  // namespace
}  // namespace vantrell
