// The publisher's tool as a real process, and the updater taking what it made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "tests/core/update/update_fixture.h"

namespace vantrell::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// status is the exit code, or -1 when the process did not end by exiting; out holds standard
// output and standard error together.
struct ToolRun {
  int status;
  std::string out;
};

// The arguments go through a shell, so paths and texts with spaces must already be quoted by the
// caller. Output is read to its end before the process is waited for, so a full pipe cannot block
// the tool.
ToolRun runTool(const std::string& arguments) {
  const std::string command = std::string(VANTRELL_TOOL_PATH) + " " + arguments + " 2>&1";
  ToolRun run{};
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, got);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Single quotes keep spaces, # and ? from the shell. The path itself must hold no single quote,
// which would end the quoting early.
std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

TEST_F(UpdateTest, KeysAndInfoFileFromThePublishersToolUpdateTheProgramFolder) {
  TempDir keys;
  const ToolRun keygen = runTool("publish keygen " + quoted(keys / "release"));
  ASSERT_EQ(keygen.status, 0) << keygen.out;
  std::string publicKey = readFile(keys / "release.pub");
  // The key file ends with a newline, which has to go before the key can be compared or put on a
  // settings line.
  publicKey.pop_back();
  EXPECT_THAT(keygen.out, HasSubstr("PublicKey=" + publicKey));
  EXPECT_EQ(std::filesystem::status(keys / "release.key").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::string secret = readFile(keys / "release.key");
  // A second keygen under the same name must fail and leave the existing secret key as it was,
  // since a replaced key could no longer sign for programs that hold the old public key.
  EXPECT_EQ(runTool("publish keygen " + quoted(keys / "release")).status, 1);
  EXPECT_EQ(readFile(keys / "release.key"), secret);

  // The literal is split because \x7f followed directly by E would be read as one longer
  // hexadecimal escape. The explicit length 4 and the filler make 5004 bytes.
  const std::string elf = std::string(
                              "\x7f"
                              "ELF",
                              4) +
                          std::string(5000, 'p');
  writeFile(pub() / "ex_new.dll", elf);
  std::filesystem::create_directories(pub() / "help");
  writeFile(pub() / "help/Vantrell.chm", "help");
  // Unless the name is escaped in the request, # would start a fragment and ? a query, and the
  // server would be asked for another file.
  writeFile(pub() / "help/Read me #1?.txt", "asked for by its name");
  writeFile(program / "ex_new.dll", "old plug-in");
  auto sign = [&](const char* programNumber) {
    return runTool("publish sign " + quoted(pub()) + " --key " + quoted(keys / "release.key") + " --location " +
                   server.url("pub/") + " --program " + programNumber + " --database 3 --notes 'New plug-in'");
  };
  const ToolRun signing = sign("6");
  ASSERT_EQ(signing.status, 0) << signing.out;
  settingsFile("5", "3", "PublicKey=" + publicKey + "\r\n");

  const auto outcome = run();

  EXPECT_THAT(outcome.installed, ::testing::ElementsAre("ex_new.dll", "help/Read me #1?.txt", "help/Vantrell.chm"));
  EXPECT_EQ(readFile(program / "help/Read me #1?.txt"), "asked for by its name");
  EXPECT_EQ(readFile(program / "ex_new.dll"), elf);
  EXPECT_EQ(readFile(program / "help/Vantrell.chm"), "help");
  EXPECT_EQ(view.notes, "New plug-in");
  EXPECT_EQ(ProfileFile(program / "Vantrell.ini").readString("Version", "Program", ""), "6");

  // The next release's plug-in is tampered with after signing.
  writeFile(program / "ex_new.dll", "old plug-in");
  // Number 7 is needed so that an update is due over the recorded 6; the file then grows to 5005
  // bytes after its 5004 were signed.
  ASSERT_EQ(sign("7").status, 0);
  writeFile(pub() / "ex_new.dll", elf + "!");
  EXPECT_THAT(failureOf(), HasSubstr("ex_new.dll"));
  EXPECT_EQ(readFile(program / "ex_new.dll"), "old plug-in");
  EXPECT_EQ(ProfileFile(program / "Vantrell.ini").readString("Version", "Program", ""), "6");
}

// The info file, however its name is written, is never listed among the
// files it publishes: signed again, it would list its old self with a digest
// that no longer matches, and every update would stop there.
TEST_F(UpdateTest, SigningAgainNeverListsTheInfoFileHoweverItIsNamed) {
  TempDir keys;
  ASSERT_EQ(runTool("publish keygen " + quoted(keys / "release")).status, 0);
  std::string publicKey = readFile(keys / "release.pub");
  publicKey.pop_back();
  writeFile(pub() / "readme.txt", "new notes");
  const auto sign = [&] {
    return runTool("publish sign " + quoted(pub()) + " --key " + quoted(keys / "release.key") + " --location " +
                   server.url("pub/") + " --program 6 --database 3 --info ./update.ini");
  };
  ASSERT_EQ(sign().status, 0);
  const ToolRun again = sign();
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_THAT(readFile(pub() / "update.ini"), Not(HasSubstr("=update.ini")));
  settingsFile("5", "3", "PublicKey=" + publicKey + "\r\n");

  EXPECT_EQ(failureOf(), "");
  EXPECT_EQ(readFile(program / "readme.txt"), "new notes");
}

TEST(Publish, RefusesASecretKeyInsideTheFolderAndIncompleteCommands) {
  TempDir folder;
  ASSERT_EQ(runTool("publish keygen " + quoted(folder / "inside")).status, 0);
  const ToolRun inside = runTool("publish sign " + quoted(folder.path()) + " --key " + quoted(folder / "inside.key") +
                                 " --location http://127.0.0.1/ --program 1 --database 1");
  EXPECT_EQ(inside.status, 1);
  EXPECT_THAT(inside.out, HasSubstr("the secret key lies inside"));
  EXPECT_FALSE(std::filesystem::exists(folder / "update.ini"));
  // Exit code 2 marks an incomplete command, against 1 for a refusal. The test never creates
  // x.key, yet the missing option is what gets reported.
  const ToolRun missing = runTool("publish sign " + quoted(folder.path()) + " --key x.key");
  EXPECT_EQ(missing.status, 2);
  EXPECT_THAT(missing.out, HasSubstr("publish sign needs --location"));
}

// The secret key is made where nobody else can read it, never through a
// link, and never signed into a release: not through a link, not as a
// second name of the same file.
TEST(Publish, TheSecretKeyStaysSecret) {
  TempDir keys;
  TempDir elsewhere;
  // The link points to a file that does not exist, so a keygen that followed it would create the
  // secret key in the other folder.
  std::filesystem::create_symlink(elsewhere / "stolen.key", keys / "release.key");
  const ToolRun linked = runTool("publish keygen " + quoted(keys / "release"));
  EXPECT_EQ(linked.status, 1) << linked.out;
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "stolen.key"));
  std::filesystem::remove(keys / "release.key");
  ASSERT_EQ(runTool("publish keygen " + quoted(keys / "release")).status, 0);

  const auto signIn = [&](const std::filesystem::path& folder) {
    return runTool("publish sign " + quoted(folder) + " --key " + quoted(keys / "release.key") +
                   " --location http://127.0.0.1/pub/ --program 2 --database 2");
  };
  TempDir pub;
  writeFile(pub / "readme.txt", "data");
  std::filesystem::create_symlink(keys / "release.key", pub / "signing.key");
  const ToolRun throughLink = signIn(pub.path());
  EXPECT_EQ(throughLink.status, 1) << throughLink.out;
  EXPECT_THAT(throughLink.out, HasSubstr("signing.key is a link"));
  std::filesystem::remove(pub / "signing.key");
  // A hard link is an ordinary file as far as its type shows, so the check for links cannot catch
  // it and the tool has to recognise the key itself. Both temporary folders must lie on one file
  // system for the link to be made.
  std::filesystem::create_hard_link(keys / "release.key", pub / "copy.key");
  const ToolRun hardLink = signIn(pub.path());
  EXPECT_EQ(hardLink.status, 1) << hardLink.out;
  EXPECT_THAT(hardLink.out, HasSubstr("copy.key is the secret key"));
  EXPECT_FALSE(std::filesystem::exists(pub / "update.ini"));
}

// A key pair is made whole or not at all: a public key file that cannot be
// made (a link of that name to nowhere) leaves no secret key behind to block
// the next try or to be taken for the pair of another public key.
TEST(Publish, AKeyPairWhosePublicKeyCannotBeMadeLeavesNothing) {
  TempDir keys;
  std::filesystem::create_symlink(keys / "nowhere" / "release.pub", keys / "release.pub");
  const ToolRun refused = runTool("publish keygen " + quoted(keys / "release"));
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_THAT(refused.out, HasSubstr("release.pub"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(keys / "release.key")));
  std::filesystem::remove(keys / "release.pub");
  const ToolRun again = runTool("publish keygen " + quoted(keys / "release"));
  EXPECT_EQ(again.status, 0) << again.out;
}

// What the updater would refuse or fetch wrongly is refused when signing,
// not reported as a publication.
TEST(Publish, RefusesWhatNoUpdateCouldInstall) {
  TempDir keys;
  ASSERT_EQ(runTool("publish keygen " + quoted(keys / "release")).status, 0);
  const auto signIn = [&](const std::filesystem::path& folder, const std::string& program,
                          const std::string& location = "http://127.0.0.1/pub/") {
    return runTool("publish sign " + quoted(folder) + " --key " + quoted(keys / "release.key") + " --location " +
                   location + " --program " + program + " --database 2");
  };
  // An update reads at most 2047 characters of a value: a longer name or
  // address would be fetched cut.
  std::string deep;
  for (int i = 0; i < 9; ++i) deep += std::string(240, 'd') + "/";
  const struct {
    std::string file;
    std::string program;
    const char* message;
    std::string location = "http://127.0.0.1/pub/";
  } cases[] = {
      {"readme.txt", "2.1", "--program needs a whole number"},
      {"new\nline.txt", "2", "cannot be published"},
      {"back\\slash.txt", "2", "cannot be published"},
      {deep + "readme.txt", "2", "longer than the 2047 characters"},
      {"readme.txt", "2", "longer than the 2047 characters", "http://127.0.0.1/" + std::string(2040, 'p') + "/"},
  };
  for (const auto& c : cases) {
    TempDir pub;
    std::filesystem::create_directories((pub / c.file).parent_path());
    writeFile(pub / c.file, "data");
    const ToolRun run = signIn(pub.path(), c.program, c.location);
    EXPECT_NE(run.status, 0) << c.file << run.out.substr(0, 200);
    EXPECT_THAT(run.out, HasSubstr(c.message)) << c.file.substr(0, 200);
    EXPECT_FALSE(std::filesystem::exists(pub / "update.ini"));
  }
  TempDir many;
  std::filesystem::create_directories(many / "help");
  for (int i = 0; i < 600; ++i) writeFile(many / ("help/page" + std::to_string(i) + ".html"), "page");
  const ToolRun tooLong = signIn(many.path(), "2");
  EXPECT_EQ(tooLong.status, 1) << tooLong.out;
  EXPECT_THAT(tooLong.out, HasSubstr("longer than the 65536 bytes"));
}

}  // namespace
}  // namespace vantrell::test
