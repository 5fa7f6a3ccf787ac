/*
 * Checks how INI-style text is read, parsed as integers and changed, and what happens to the file
 * on disk when a write fails or two programs write at once. Tables of cases drive the string
 * functions. The disk tests use a ProfileFile in a temporary folder; its optional callback gets
 * the path of the finished temporary file just before that replaces the real one, and tests use it
 * to read the content, throw or end the process. Size limits, a change of user and competing
 * writers need forked children, which report to the parent by exit status.
 */
#include "core/base/profile_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "tests/common/temp_dir.h"

namespace vantrell {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

struct ReadCase {
  const char* name;
  std::string content;
  const char* section;
  const char* key;
  std::string expected;
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

// The case of names, the kind of line end and outer blanks do not matter, and of two keys or
// sections with the same name the first counts. That holds even if the first section lacks the
// key: a later [S] with K=2 is not looked at and the default is returned.
TEST_P(ProfileRead, ReturnsStoredTextOrDefault) {
  const auto& c = GetParam();
  // The default is a text that no row stores, so a key with an empty value can be told from a
  // missing one.
  EXPECT_EQ(ProfileSnapshot(c.content).readString(c.section, c.key, "<default>"), c.expected);
}

// Values are cut to 2047 bytes after the quotes are removed, so 2047 letters in quotes come back
// whole. The cut does not split a UTF-8 character: 1100 two-byte characters are 2200 bytes, byte
// 2047 is the first half of the 1024th, so 1023 characters or 2046 bytes remain. In the last row a
// final \xE9 makes the value invalid as UTF-8, so there are no characters to respect, and the cut
// falls at 2047 with half a pair at the end.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProfileRead,
    ::testing::Values(
        ReadCase{"plain", "[S]\r\nK=v\r\n", "S", "K", "v"}, ReadCase{"missing_file_content", "", "S", "K", "<default>"},
        ReadCase{"missing_section", "[T]\r\nK=v\r\n", "S", "K", "<default>"},
        ReadCase{"missing_key", "[S]\r\nL=v\r\n", "S", "K", "<default>"},
        ReadCase{"empty_value_is_not_default", "[S]\r\nK=\r\n", "S", "K", ""},
        ReadCase{"names_ignore_case", "[formmain]\r\nWIDTH=9\r\n", "FormMain", "Width", "9"},
        ReadCase{"lf_line_ends", "[S]\nA=1\nK=v\n", "S", "K", "v"},
        ReadCase{"lone_cr_line_ends", "[S]\rA=1\rK=v\r", "S", "K", "v"},
        ReadCase{"no_final_line_end", "[S]\r\nK=v", "S", "K", "v"},
        ReadCase{"lines_and_names_trimmed", "  [ S ]  \r\n\t K \t=  v w \t\r\n", "S", "K", "v w"},
        ReadCase{"section_name_ends_at_last_bracket", "[a]b]\r\nK=v\r\n", "a]b", "K", "v"},
        ReadCase{"text_after_header_ignored", "[S] junk\r\nK=v\r\n", "S", "K", "v"},
        ReadCase{"splits_at_first_equals", "[S]\r\nK=a=b\r\n", "S", "K", "a=b"},
        ReadCase{"double_quotes_stripped", "[S]\r\nK=\" v \"\r\n", "S", "K", " v "},
        ReadCase{"single_quotes_stripped", "[S]\r\nK='v'\r\n", "S", "K", "v"},
        ReadCase{"mismatched_quotes_kept", "[S]\r\nK=\"v'\r\n", "S", "K", "\"v'"},
        ReadCase{"lone_quote_kept", "[S]\r\nK=\"\r\n", "S", "K", "\""},
        ReadCase{"inner_quotes_kept", "[S]\r\nK=a \"b\" c\r\n", "S", "K", "a \"b\" c"},
        ReadCase{"semicolon_comment_is_no_key", "[S]\r\n;K=x\r\nK=v\r\n", "S", "K", "v"},
        ReadCase{"hash_is_no_comment", "[S]\r\n#K=x\r\n", "S", "#K", "x"},
        ReadCase{"semicolon_inside_value_kept", "[S]\r\nK=a ; b\r\n", "S", "K", "a ; b"},
        ReadCase{"line_without_equals_is_no_key", "[S]\r\nK\r\n", "S", "K", "<default>"},
        ReadCase{"blank_lines_ignored", "\r\n\r\n[S]\r\n\r\n\r\nK=v\r\n\r\n", "S", "K", "v"},
        ReadCase{"first_duplicate_key_wins", "[S]\r\nK=1\r\nK=2\r\n", "S", "K", "1"},
        ReadCase{"first_duplicate_section_wins", "[S]\r\nA=1\r\n[S]\r\nK=2\r\n", "S", "K", "<default>"},
        ReadCase{"key_of_next_section_not_seen", "[S]\r\n[T]\r\nK=v\r\n", "S", "K", "<default>"},
        ReadCase{"keys_before_first_section_belong_to_none", "K=v\r\n[S]\r\n", "S", "K", "<default>"},
        ReadCase{"bracket_without_close_is_a_line", "[S]\r\n[K=v\r\n", "S", "[K", "v"},
        ReadCase{"utf8_bom_skipped", "\xEF\xBB\xBF[S]\r\nK=v\r\n", "S", "K", "v"},
        ReadCase{"bytes_kept", "[S]\r\nK=caf\xE9 \xC3\xA9\r\n", "S", "K", "caf\xE9 \xC3\xA9"},
        ReadCase{"cut_at_2047", "[S]\r\nK=" + std::string(3000, 'x') + "\r\n", "S", "K", std::string(2047, 'x')},
        ReadCase{"cut_after_quotes_removed", "[S]\r\nK=\"" + std::string(2047, 'y') + "\"\r\n", "S", "K",
                 std::string(2047, 'y')},
        ReadCase{"cut_before_a_character_it_would_split", "[S]\r\nK=" + repeated("\xC3\xA9", 1100), "S", "K",
                 repeated("\xC3\xA9", 1023)},
        ReadCase{"cut_of_bytes_that_are_no_utf8_at_2047", "[S]\r\nK=" + repeated("\xC3\xA9", 1100) + "\xE9", "S", "K",
                 repeated("\xC3\xA9", 1023) + "\xC3"}),
    [](const auto& info) { return std::string(info.param.name); });

struct IntegerCase {
  const char* text;
  std::optional<std::int32_t> expected;
};

TEST(ProfileInteger, ParsesDecimalAndHexadecimalWithin32Bits) {
  // Hexadecimal digits fill the 32 bits as a pattern, so $FFFFFFFF is -1, while decimal text must
  // lie in the signed range, so 2147483648 is refused. A sign may stand before a $ but not after
  // 0x, and nothing may follow the digits, not even a blank. The lowest value is written as a
  // subtraction because 2147483648 does not fit an int literal.
  const IntegerCase cases[] = {
      {"784", 784},
      {"-12", -12},
      {"+7", 7},
      {"0", 0},
      {"0x200", 512},
      {"0X1f", 31},
      {"$10", 16},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"0xFFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"$100000000", std::nullopt},
      {"0x", std::nullopt},
      {"0x-5", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"12abc", std::nullopt},
      {"1 ", std::nullopt},
      {"$", std::nullopt},
      {"-", std::nullopt},
      {"0x$5", std::nullopt},
      {"1.5", std::nullopt},
      {"00012", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(parseProfileInteger(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ProfileInteger, InvalidTextReadsAsDefaultAndBooleansFollowIntegers) {
  const ProfileSnapshot s("[M]\r\nWidth=abc\r\nHex=0x200\r\nOn=1\r\nOff=0\r\nTwo=2\r\nBad=yes\r\n");
  EXPECT_EQ(s.readInteger("M", "Width", 784), 784);
  EXPECT_EQ(s.readInteger("M", "Hex", 784), 512);
  EXPECT_EQ(s.readInteger("M", "Missing", -3), -3);
  // In these first three checks the default is the opposite of the expected result, so the answer
  // cannot come from it. 2 counts as true just like 1; yes is no integer, so Bad gives back
  // whichever default is passed.
  EXPECT_TRUE(s.readBool("M", "On", false));
  EXPECT_FALSE(s.readBool("M", "Off", true));
  EXPECT_TRUE(s.readBool("M", "Two", false));
  EXPECT_TRUE(s.readBool("M", "Bad", true));
  EXPECT_FALSE(s.readBool("M", "Bad", false));
}

struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  std::string value;
  std::string after;
};

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOneKeyAndKeepsEverythingElse) {
  const auto& c = GetParam();
  const std::string written = withProfileValue(c.before, c.section, c.key, c.value);
  EXPECT_EQ(written, c.after);
  EXPECT_EQ(ProfileSnapshot(written).readString(c.section, c.key, "<default>"), c.value);
}

// The writer changes one line but ends every line in CRLF. A new key goes behind the last line of
// its section that is not blank, comments included, so the blank line before the next section
// stays. The reader strips outer blanks and one pair of matching quotes, so a value with either
// gets an extra pair: "v" is stored as ""v"" and loses only the outer ones. A quote on one side is
// left as it is.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProfileWrite,
    ::testing::Values(
        WriteCase{"creates_file_content", "", "S", "K", "v", "[S]\r\nK=v\r\n"},
        WriteCase{"replaces_value_in_place", "; top\r\n[S]\r\nA=1\r\nK=old\r\nB=2\r\n", "S", "K", "new",
                  "; top\r\n[S]\r\nA=1\r\nK=new\r\nB=2\r\n"},
        WriteCase{"keeps_stored_key_spelling", "[s]\r\n  kEy = old\r\n", "S", "KEY", "new", "[s]\r\nkEy=new\r\n"},
        WriteCase{"new_key_after_last_entry", "[S]\r\nA=1\r\n; note\r\n\r\n[T]\r\nB=2\r\n", "S", "K", "v",
                  "[S]\r\nA=1\r\n; note\r\nK=v\r\n\r\n[T]\r\nB=2\r\n"},
        WriteCase{"new_key_in_empty_section", "[S]\r\n\r\n[T]\r\n", "S", "K", "v", "[S]\r\nK=v\r\n\r\n[T]\r\n"},
        WriteCase{"new_section_appended", "[T]\r\nB=2\r\n", "S", "K", "v", "[T]\r\nB=2\r\n\r\n[S]\r\nK=v\r\n"},
        WriteCase{"line_ends_become_crlf", "[T]\nB=2\rC=3", "T", "B", "9", "[T]\r\nB=9\r\nC=3\r\n"},
        WriteCase{"first_duplicate_written", "[S]\r\nK=1\r\nK=2\r\n", "S", "K", "3", "[S]\r\nK=3\r\nK=2\r\n"},
        WriteCase{"bom_kept", "\xEF\xBB\xBF[S]\r\nK=1\r\n", "S", "K", "2", "\xEF\xBB\xBF[S]\r\nK=2\r\n"},
        WriteCase{"empty_value", "[S]\r\nK=1\r\n", "S", "K", "", "[S]\r\nK=\r\n"},
        WriteCase{"leading_blank_quoted", "", "S", "K", " v", "[S]\r\nK=\" v\"\r\n"},
        WriteCase{"trailing_tab_quoted", "", "S", "K", "v\t", "[S]\r\nK=\"v\t\"\r\n"},
        WriteCase{"outer_quotes_protected", "", "S", "K", "\"v\"", "[S]\r\nK=\"\"v\"\"\r\n"},
        WriteCase{"outer_single_quotes_protected", "", "S", "K", "'v'", "[S]\r\nK=\"'v'\"\r\n"},
        WriteCase{"one_sided_quote_unchanged", "", "S", "K", "\"v", "[S]\r\nK=\"v\r\n"},
        WriteCase{"equals_and_semicolon_unchanged", "", "S", "K", "a=b;c", "[S]\r\nK=a=b;c\r\n"},
        WriteCase{"bytes_unchanged", "", "S", "K", "caf\xE9", "[S]\r\nK=caf\xE9\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileWrite, LineBreaksInValuesCannotAddLines) {
  // Each CR and LF becomes a blank, so the whole text stays one value of Title. Written as it is,
  // its second line would open an [Update] section and the third would set URL.
  const std::string written = withProfileValue("", "FormMain", "Title", "x\r\n[Update]\r\nURL=http://elsewhere");
  EXPECT_EQ(ProfileSnapshot(written).readString("Update", "URL", "<none>"), "<none>");
  EXPECT_EQ(ProfileSnapshot(written).readString("FormMain", "Title", ""), "x  [Update]  URL=http://elsewhere");
}

TEST(ProfileWrite, RefusesNamesThatCannotReadBack) {
  // None of these would read back as the same key: a leading blank is trimmed, = ends the key
  // early, ; starts a comment, a line feed ends the line, and [K turns into a section header once
  // the value holds a ].
  for (const char* key : {"", " K", "K=", ";K", "[K", "K\n"})
    EXPECT_THROW(withProfileValue("", "S", key, "v"), std::invalid_argument) << key;
  EXPECT_THROW(withProfileValue("", "S\r", "K", "v"), std::invalid_argument);
}

TEST(ProfileFileOnDisk, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
  TempDir dir;
  const ProfileFile file(dir / "Vantrell.ini");
  EXPECT_EQ(file.readString("S", "K", "d"), "d");
  EXPECT_EQ(file.readInteger("S", "N", 5), 5);
  file.writeInteger("S", "N", -42);
  file.writeBool("S", "B", true);
  EXPECT_EQ(readFile(dir / "Vantrell.ini"), "[S]\r\nN=-42\r\nB=1\r\n");
  EXPECT_EQ(file.readInteger("S", "N", 5), -42);
}

TEST(ProfileFileOnDisk, EveryReadSeesTheFileAsItIsNow) {
  TempDir dir;
  const ProfileFile file(dir / "Vantrell.ini");
  writeFile(file.path(), "[Version]\r\nProgram=1\r\n");
  EXPECT_EQ(file.readString("Version", "Program", ""), "1");
  writeFile(file.path(), "[Version]\r\nProgram=2\r\n");
  EXPECT_EQ(file.readString("Version", "Program", ""), "2");
}

TEST(ProfileFileOnDisk, WritesKeepOtherProgramsKeys) {
  TempDir dir;
  const ProfileFile editor(dir / "Vantrell.ini");
  const ProfileFile updater(dir / "Vantrell.ini");
  editor.writeString("FormMain", "Title", "A");
  updater.writeString("Version", "Program", "7");
  // The editor's object last wrote before Version existed. It has to start from the file as it is
  // now, or this write would drop the updater's key.
  editor.writeString("FormMain", "Title", "B");
  EXPECT_EQ(readFile(editor.path()), "[FormMain]\r\nTitle=B\r\n\r\n[Version]\r\nProgram=7\r\n");
}

// 31 bytes in all, with a comment in front; the size limits in the failure tests below have to be
// seen against this length.
const std::string kOldContent = "; kept\r\n[FormMain]\r\nTitle=Old\r\n";

void expectNoLeftovers(const TempDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename(), "Vantrell.ini") << "left behind: " << entry.path();
}

TEST(ProfileFileFailure, InterruptedReplaceLeavesOldFileIntact) {
  TempDir dir;
  writeFile(dir / "Vantrell.ini", kOldContent);
  std::string seen;
  const ProfileFile file(dir / "Vantrell.ini", [&](const std::filesystem::path& temporary) {
    seen = readFile(temporary);
    // Not a ProfileWriteError: the write has to turn it into one, with the real file's path in the
    // message.
    throw std::runtime_error("power cut");
  });
  try {
    file.writeString("FormMain", "Title", "New");
    FAIL() << "write reported success";
  } catch (const ProfileWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + (dir / "Vantrell.ini").string());
  }
  EXPECT_EQ(seen, "; kept\r\n[FormMain]\r\nTitle=New\r\n");
  EXPECT_EQ(readFile(dir / "Vantrell.ini"), kOldContent);
  expectNoLeftovers(dir);
}

// Runs fn in a child process prepared by setup; returns its exit status.
int runInChild(const std::function<void()>& setup, const std::function<int()>& fn) {
  // A separate process, because a lowered hard limit or a dropped user id cannot be taken back by
  // an ordinary process and would spoil the tests that follow.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // _exit ends the child at once. Returning instead would run the rest of the test twice and let
    // the child delete the temporary folder the parent still uses.
    setup();
    ::_exit(fn());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal gives 100, a value none of the callers use for a result of their
  // own.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// Runs fn limited to `bytes` per written file, as a full disk would.
int runWithFileSizeLimit(rlim_t bytes, const std::function<int()>& fn) {
  return runInChild(
      [bytes] {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit fails with the error EFBIG; the signal's
        // default action would kill the process before the failure could be reported.
        rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      },
      fn);
}

// Runs write as on a disk with room for `bytes` per file: 0 when it reports
// the failure, 1 when it reports success.
int writeOnAFullDisk(rlim_t bytes, const std::function<void()>& write) {
  return runWithFileSizeLimit(bytes, [&] {
    try {
      write();
      return 1;
    } catch (const ProfileWriteError&) {
      return 0;
    }
  });
}

TEST(ProfileFileFailure, FullDiskLeavesOldFileIntact) {
  TempDir dir;
  writeFile(dir / "Vantrell.ini", kOldContent);
  // The new text would need 128 bytes, so with 16 allowed the temporary file cannot be completed
  // and the old one must not be replaced by it.
  const int result = writeOnAFullDisk(
      16, [&] { ProfileFile(dir / "Vantrell.ini").writeString("FormMain", "Title", std::string(100, 'n')); });
  EXPECT_EQ(result, 0) << "1: write reported success";
  EXPECT_EQ(readFile(dir / "Vantrell.ini"), kOldContent);
  expectNoLeftovers(dir);
}

// Runs fn as an ordinary user: the superuser may write into read-only folders.
int runUnprivileged(const std::function<int()>& fn) {
  if (::geteuid() != 0) return fn();
  return runInChild(
      [] {
        // The group goes first, since after setuid the process may no longer change it. Status 101
        // tells a failed switch from the results of fn.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(101);
      },
      fn);
}

TEST(ProfileFileFailure, ReadOnlyFolderRaisesErrorAndLosesNothing) {
  TempDir dir;
  writeFile(dir / "Vantrell.ini", kOldContent);
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0555));
  const std::string expected = "Unable to write to " + (dir / "Vantrell.ini").string();
  // The lambda may run in a child, where a failed EXPECT would not reach the parent's test result,
  // so it returns a number for each way to fail and the parent checks that.
  const int result = runUnprivileged([&] {
    const ProfileFile file(dir / "Vantrell.ini");
    try {
      file.writeString("FormMain", "Title", "New");
      return 1;
    } catch (const ProfileWriteError& e) {
      if (e.what() != expected) return 2;
    }
    return file.readString("FormMain", "Title", "") == "Old" ? 0 : 3;
  });
  EXPECT_EQ(result, 0) << "1: reported success, 2: wrong message, 3: value lost";
  // Gives the folder its write permission back, without which an ordinary user could not delete
  // the files in it at the end of the test.
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  EXPECT_EQ(readFile(dir / "Vantrell.ini"), kOldContent);
}

TEST(ProfileFileFailure, WritableFileInAReadOnlyFolderIsRewrittenInPlace) {
  TempDir dir;
  writeFile(dir / "Vantrell.ini", kOldContent);
  // Lets the other user write the file itself. With the folder closed no temporary file can be
  // made beside it, which leaves rewriting in place as the way to succeed.
  std::filesystem::permissions(dir / "Vantrell.ini", std::filesystem::perms(0666));
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0555));
  const int result = runUnprivileged([&] {
    try {
      // The first title makes the file 46 bytes long, the second brings it back to 31. Without
      // shortening the file, 15 bytes of the longer text would remain at its end.
      ProfileFile(dir / "Vantrell.ini").writeString("FormMain", "Title", "A longer new title");
      ProfileFile(dir / "Vantrell.ini").writeString("FormMain", "Title", "New");
    } catch (const ProfileWriteError&) {
      return 1;
    }
    return 0;
  });
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  EXPECT_EQ(result, 0) << "1: the write failed";
  EXPECT_EQ(readFile(dir / "Vantrell.ini"), "; kept\r\n[FormMain]\r\nTitle=New\r\n");
  expectNoLeftovers(dir);
}

// In place, a full disk is found before the old content is touched.
TEST(ProfileFileFailure, AFullDiskLeavesAFileInAReadOnlyFolderIntact) {
  TempDir dir;
  writeFile(dir / "Vantrell.ini", kOldContent);
  std::filesystem::permissions(dir / "Vantrell.ini", std::filesystem::perms(0666));
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0555));
  const int result = runUnprivileged([&] {
    // 40 bytes have room for the old 31 but not for the new 128. A write that noticed the limit
    // only while overwriting would have destroyed the old content by then.
    return writeOnAFullDisk(
        40, [&] { ProfileFile(dir / "Vantrell.ini").writeString("FormMain", "Title", std::string(100, 'n')); });
  });
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  EXPECT_EQ(result, 0) << "1: write reported success";
  EXPECT_EQ(readFile(dir / "Vantrell.ini"), kOldContent);
}

TEST(ProfileFileFailure, ReadOnlyFileIsNeverReplaced) {
  TempDir dir;
  writeFile(dir / "Vantrell.ini", kOldContent);
  // Replacing a file by renaming needs write permission on the folder, not on the file, so the
  // write has to respect the read-only mode by itself.
  std::filesystem::permissions(dir / "Vantrell.ini", std::filesystem::perms(0444));
  try {
    ProfileFile(dir / "Vantrell.ini").writeString("FormMain", "Title", "New");
    FAIL() << "write reported success";
  } catch (const ProfileWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + (dir / "Vantrell.ini").string());
  }
  EXPECT_EQ(readFile(dir / "Vantrell.ini"), kOldContent);
  EXPECT_EQ(std::filesystem::status(dir / "Vantrell.ini").permissions(), std::filesystem::perms(0444));
}

TEST(ProfileFileFailure, TemporaryFilesOfACrashDoNotOutliveTheNextWrite) {
  TempDir dir;
  writeFile(dir / "Vantrell.ini", kOldContent);
  // A crash just before the finished temporary file replaces the real one.
  for (int crash = 0; crash < 2; ++crash)
    runInChild([] {},
               [&] {
                 ProfileFile(dir / "Vantrell.ini", [](const std::filesystem::path&) {
                   ::_exit(0);
                 }).writeString("FormMain", "Title", std::string(1000, 'x'));
                 return 1;
               });
  // and one named the way a file system without unnamed files makes them;
  // the user's own files beside it, whatever their names, stay.
  writeFile(dir / ".Vantrell.ini.~vta1B2c3", kOldContent);
  // Names close to those of temporary files. The last even shares the ~vt mark with the planted
  // leftover, so matching on the beginning alone would delete it.
  const char* usersFiles[] = {"other.txt", ".Vantrell.ini.bak", ".Vantrell.ini.backup", ".Vantrell.ini.swp",
                              ".Vantrell.ini.12-3.txt", ".Vantrell.ini.~vtnotes.txt"};
  for (const char* name : usersFiles) writeFile(dir / name, "the user's");
  // The real file, two leftovers of the crashes, the planted one and six user files make ten.
  EXPECT_GE(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 10);
  EXPECT_EQ(readFile(dir / "Vantrell.ini"), kOldContent);

  ProfileFile(dir / "Vantrell.ini").writeString("FormMain", "Title", "New");
  for (const char* name : usersFiles) {
    EXPECT_EQ(readFile(dir / name), "the user's") << name;
    std::filesystem::remove(dir / name);
  }
  expectNoLeftovers(dir);
}

// A name as long as the file system allows still leaves room for the
// temporary file's mark.
TEST(ProfileFile, AFileWithTheLongestNameIsReplacedToo) {
  TempDir dir;
  // 255 bytes is the usual limit for one name on Linux, so a temporary name made by adding to it
  // would be refused.
  const auto file = dir / std::string(255, 'n');
  writeFile(file, kOldContent);
  ProfileFile(file).writeString("FormMain", "Title", "New");
  EXPECT_EQ(readFile(file), "; kept\r\n[FormMain]\r\nTitle=New\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A link to a file not made yet is followed: the file is made where it points.
TEST(ProfileFile, ALinkToAFileNotYetMadeStaysALink) {
  TempDir dir;
  std::filesystem::create_directory(dir / "shared");
  std::filesystem::create_directory_symlink("shared", dir / "also-shared");
  // Both links are relative, so each must be resolved against the folder it lies in, not the
  // current one. The path leads through also-shared into shared, where the file does not exist
  // yet.
  std::filesystem::create_symlink("also-shared/Vantrell.ini", dir / "Vantrell.ini");
  ProfileFile(dir / "Vantrell.ini").writeString("FormMain", "Title", "New");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "Vantrell.ini"));
  EXPECT_EQ(readFile(dir / "shared" / "Vantrell.ini"), "[FormMain]\r\nTitle=New\r\n");
}

// Runs write(file, section) for "Editor" and "Update" in two processes at
// once, each with its own ProfileFile, and expects both to finish cleanly.
void writeFromTwoProcessesAtOnce(const std::filesystem::path& path,
                                 const std::function<void(const ProfileFile&, const char*)>& write) {
  std::vector<pid_t> writers;
  for (const char* section : {"Editor", "Update"}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const ProfileFile file(path);
      try {
        write(file, section);
      } catch (const ProfileWriteError&) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    writers.push_back(pid);
  }
  // Waiting begins once both are started; inside the first loop it would let them run one after
  // the other.
  for (const pid_t pid : writers) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
  }
}

TEST(ProfileFileOnDisk, TwoWritersAtOnceLoseNoKey) {
  TempDir dir;
  constexpr int kKeys = 150;
  writeFromTwoProcessesAtOnce(dir / "Vantrell.ini", [](const ProfileFile& file, const char* section) {
    // Each write starts from the current file and puts back the whole text with one key changed.
    // If the other process wrote in between, its key would be lost, so a missing key below shows
    // that the steps were not kept together.
    for (int k = 0; k < kKeys; ++k) file.writeInteger(section, "Key" + std::to_string(k), k);
  });
  const ProfileSnapshot snapshot = ProfileFile(dir / "Vantrell.ini").read();
  int kept = 0;
  for (const char* section : {"Editor", "Update"})
    for (int k = 0; k < kKeys; ++k) kept += snapshot.readInteger(section, "Key" + std::to_string(k), -1) == k;
  EXPECT_EQ(kept, 2 * kKeys);
}

TEST(ProfileFileOnDisk, AGroupReplacesTheFileKeyByKeyWhereAValueChanges) {
  TempDir dir;
  writeFile(dir / "Vantrell.ini", "[FormMain]\r\nWidth=900\r\n");
  std::vector<std::string> replaced;
  const ProfileFile file(dir / "Vantrell.ini",
                         [&](const std::filesystem::path& temporary) { replaced.push_back(readFile(temporary)); });
  const ProfileValue group[] = {
      {"FormMain", "Max", "0"}, {"FormMain", "Width", "900"}, {"Settings", "Languagefile", "English"}};
  // Three values but two replacements: Width is 900 already and is passed over, Max and
  // Languagefile each replace the file once.
  file.writeGroup(group);
  EXPECT_EQ(replaced, (std::vector<std::string>{
                          "[FormMain]\r\nWidth=900\r\nMax=0\r\n",
                          "[FormMain]\r\nWidth=900\r\nMax=0\r\n\r\n[Settings]\r\nLanguagefile=English\r\n"}));
  file.writeGroup(group);
  EXPECT_EQ(replaced.size(), 2u) << "a group that changes nothing replaces nothing";
}

// Keys that mean something only together are written with one replacement:
// where a group would leave the keys before a failure written, none is.
TEST(ProfileFileOnDisk, KeysWrittenAtOnceReplaceTheFileOnceOrNotAtAll) {
  TempDir dir;
  writeFile(dir / "Vantrell.ini", kOldContent);
  const ProfileValue values[] = {
      {"FormMain", "Title", "Old"}, {"Version", "Program", "6"}, {"Version", "Serial", "50"}};
  // 66 bytes: the old 31, 2 for the blank line, and 11 each for [Version], Program and Serial. The
  // limit below is 61, so the file would fit up to Program with its 55 bytes and fail with Serial.
  const std::string written = "; kept\r\n[FormMain]\r\nTitle=Old\r\n\r\n[Version]\r\nProgram=6\r\nSerial=50\r\n";

  // Room for the file with Program, not with Serial as well.
  const int result =
      writeOnAFullDisk(kOldContent.size() + 30, [&] { ProfileFile(dir / "Vantrell.ini").writeAtOnce(values); });
  EXPECT_EQ(result, 0) << "1: write reported success";
  EXPECT_EQ(readFile(dir / "Vantrell.ini"), kOldContent);
  expectNoLeftovers(dir);

  std::vector<std::string> replaced;
  const ProfileFile file(dir / "Vantrell.ini",
                         [&](const std::filesystem::path& temporary) { replaced.push_back(readFile(temporary)); });
  file.writeAtOnce(values);
  EXPECT_EQ(replaced, std::vector<std::string>{written});
  file.writeAtOnce(values);
  EXPECT_EQ(replaced.size(), 1u) << "keys that change nothing replace nothing";
}

TEST(ProfileFileOnDisk, TwoWritersOfGroupsAtOnceLoseNoKey) {
  TempDir dir;
  constexpr int kGroups = 20;
  constexpr int kKeysPerGroup = 10;
  writeFromTwoProcessesAtOnce(dir / "Vantrell.ini", [](const ProfileFile& file, const char* section) {
    for (int g = 0; g < kGroups; ++g) {
      std::vector<std::string> names;
      // Numbers run on from group to group, g = 3 and k = 4 giving Key34, so each section gets 200
      // different keys.
      for (int k = 0; k < kKeysPerGroup; ++k) names.push_back("Key" + std::to_string(g * kKeysPerGroup + k));
      std::vector<ProfileValue> group;
      for (const std::string& name : names) group.push_back({section, name, name});
      file.writeGroup(group);
    }
  });
  const ProfileSnapshot snapshot = ProfileFile(dir / "Vantrell.ini").read();
  int kept = 0;
  for (const char* section : {"Editor", "Update"})
    for (int k = 0; k < kGroups * kKeysPerGroup; ++k) {
      const std::string name = "Key" + std::to_string(k);
      kept += snapshot.readString(section, name, "") == name;
    }
  EXPECT_EQ(kept, 2 * kGroups * kKeysPerGroup);
}

TEST(ProfileFileFailure, UnreadableFileIsNotOverwritten) {
  TempDir dir;
  std::filesystem::create_directory(dir / "Vantrell.ini");
  EXPECT_EQ(ProfileFile(dir / "Vantrell.ini").readString("S", "K", "d"), "d");
  // Reading may fall back to the default, but writing must not take the unreadable content for
  // empty and replace it.
  EXPECT_THROW(ProfileFile(dir / "Vantrell.ini").writeString("S", "K", "v"), ProfileWriteError);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "Vantrell.ini"));
}

// Windows editors save "Unicode" text as UTF-16 with a byte-order mark.
// Such a file is read like any other and written back in its own encoding.
TEST(ProfileFileOnDisk, AUtf16FileIsReadAndStaysUtf16) {
  struct Case {
    const char* name;
    std::string mark;
    bool bigEndian;
  };
  // Widens ASCII text to two bytes per character, with the zero byte first for big endian. The two
  // characters beyond ASCII are therefore spliced in by hand below.
  const auto utf16 = [](std::string_view ascii, bool bigEndian) {
    std::string out;
    for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  // Some tools leave the mark out; the file is still read and kept as UTF-16.
  for (const Case& c : {Case{"little endian", "\xFF\xFE", false}, Case{"big endian", "\xFE\xFF", true},
                        Case{"little endian without a mark", "", false}, Case{"big endian without a mark", "", true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const ProfileFile file(dir / "Vantrell.ini");
    // "Größe" holds characters beyond ASCII: \xD6 stands for U+00D6 in the UTF-16 below.
    std::string content = c.mark + utf16("[FormMain]\r\nTitle=Gr", c.bigEndian) +
                          (c.bigEndian ? std::string("\0\xF6\0\xDF", 4) : std::string("\xF6\0\xDF\0", 4)) +
                          utf16("e\r\n[Update]\r\nURL=http://example.org/u/\r\n", c.bigEndian);
    writeFile(file.path(), content);
    EXPECT_EQ(file.readString("FormMain", "Title", ""), "Gr\xC3\xB6\xC3\x9F\x65");
    EXPECT_EQ(file.readString("Update", "URL", ""), "http://example.org/u/");

    file.writeString("FormMain", "Max", "1");
    EXPECT_EQ(readFile(file.path()),
              c.mark + utf16("[FormMain]\r\nTitle=Gr", c.bigEndian) +
                  (c.bigEndian ? std::string("\0\xF6\0\xDF", 4) : std::string("\xF6\0\xDF\0", 4)) +
                  utf16("e\r\nMax=1\r\n[Update]\r\nURL=http://example.org/u/\r\n", c.bigEndian));
    EXPECT_EQ(file.readString("FormMain", "Max", ""), "1");
    EXPECT_EQ(file.readString("Update", "URL", ""), "http://example.org/u/");

    // A value in the Windows code page (a title read from an old batch file)
    // is decoded alone; the file's other texts stay as they were.
    file.writeString("FormMain", "ProgPath", "C:\\B\xFCro");
    EXPECT_EQ(file.readString("FormMain", "ProgPath", ""), "C:\\B\xC3\xBCro");
    EXPECT_EQ(file.readString("FormMain", "Title", ""), "Gr\xC3\xB6\xC3\x9F\x65");
  }
}

TEST(ProfileFileFailure, AFileThatIsNoValidUtf16IsReadAsEmptyAndNeverRewritten) {
  TempDir dir;
  const ProfileFile file(dir / "Vantrell.ini");
  // The length is given because the text holds zero bytes. The pair \x00\xD8 is U+D800, which
  // needs a low surrogate after it, but v follows.
  const std::string broken("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0\x00\xD8v\0", 20);  // a lone surrogate
  writeFile(file.path(), broken);
  EXPECT_EQ(file.readString("S", "K", "d"), "d");
  EXPECT_THROW(file.writeString("S", "K", "v"), ProfileWriteError);
  EXPECT_EQ(readFile(file.path()), broken);
}

TEST(ProfileFileOnDisk, LinkedFileStaysLinked) {
  TempDir dir;
  writeFile(dir / "real.ini", "[S]\r\nK=1\r\n");
  std::filesystem::create_symlink(dir / "real.ini", dir / "Vantrell.ini");
  // The new content has to end up in real.ini. A temporary file renamed over the link would turn
  // the link into a plain file and leave K=1 in real.ini.
  ProfileFile(dir / "Vantrell.ini").writeString("S", "K", "2");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "Vantrell.ini"));
  EXPECT_EQ(readFile(dir / "real.ini"), "[S]\r\nK=2\r\n");
}

}  // namespace
}  // namespace vantrell
