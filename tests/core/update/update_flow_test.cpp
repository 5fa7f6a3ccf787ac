/*
 * Runs complete updates from a test web server into a temporary program folder and checks the
 * messages, the requests and the files left behind. A test writes the settings with the installed
 * numbers, puts files in pub(), publishes an info file through unsignedInfo, signedInfo or by
 * hand, and then starts the update. run() gives the outcome or throws, while failureOf() gives the
 * failure's text, or an empty one on success. Files must be in pub() before signedInfo is called,
 * because it records their lengths and digests; tests change them afterwards to see the update
 * refused.
 */
#include "core/update/update_flow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "core/base/text_codec.h"
#include "core/localisation/polyglot.h"
#include "tests/common/file_size_limit.h"
#include "tests/core/update/update_fixture.h"

namespace vantrell::test {
namespace {

using std::chrono::seconds;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The literal is split after \x7f because E is a hexadecimal digit and would be read as part of
// the escape. With 4 bytes of magic and 200 of filler the file is 204 bytes long, the number a
// length message below expects.
const std::string kElf = std::string(
                             "\x7f"
                             "ELF",
                             4) +
                         std::string(200, '\x01');

TEST_F(UpdateTest, EqualNumbersFetchOnlyTheInfoFileAndDeleteIt) {
  settingsFile("5", "3");
  writeFile(pub() / "Vantrell.mdb", "new database");
  // The database is both listed and served, so only the equal numbers can keep it from being
  // fetched.
  unsignedInfo(server.url("pub/"), "5", "3", {"Vantrell.mdb"}, "Nothing new");
  const std::string before = settingsText();

  const auto outcome = run();

  EXPECT_FALSE(outcome.updated);
  EXPECT_THAT(server.requestedPaths(), ElementsAre("/pub/update.ini"));
  EXPECT_EQ(settingsText(), before);
  EXPECT_FALSE(std::filesystem::exists(program / "update.ini"));
  EXPECT_FALSE(std::filesystem::exists(program / "Vantrell.mdb"));
  EXPECT_EQ(view.installed, (std::pair<std::string, std::string>{"5", "3"}));
  EXPECT_EQ(view.published, (std::pair<std::string, std::string>{"5", "3"}));
  EXPECT_EQ(view.notes, "Nothing new");
  // The view is told two addresses in this order: the info file's own, then the location that the
  // info file names.
  EXPECT_THAT(view.addresses, ElementsAre(server.url("pub/update.ini"), server.url("pub/")));
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.userAgent, "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_EQ(request.accept, "text/html, */*");
}

TEST_F(UpdateTest, NumbersAreComparedAsIntegersAndWrittenBackAsPublished) {
  struct Case {
    const char *myProgram, *myDatabase, *program, *database;
    bool updates;
  };
  // Installed 10 against published 9 must not update, though as text "9" sorts after "10". In the
  // last row x and y are no numbers, so the row passes only if the program numbers 6 and 7 decide
  // alone.
  const Case cases[] = {
      {"5", "3", "5", "4", true},   // database greater
      {"6", "3", "5", "9", true},   // program smaller, database greater: both texts written
      {"6", "3", "07", "3", true},  // "07" is 7
      {"10", "3", "9", "3", false}, {"6", "x", "7", "y", true},  // the database texts are not converted
  };
  writeFile(pub() / "notes.txt", "listed");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.myProgram) + "/" + c.myDatabase + " against " + c.program + "/" + c.database);
    // An earlier case may have installed this file. Left in place, it would make a case that must
    // not update look as if it had.
    std::filesystem::remove(program / "notes.txt");
    settingsFile(c.myProgram, c.myDatabase);
    unsignedInfo(server.url("pub/"), c.program, c.database, {"notes.txt"});
    EXPECT_EQ(run().updated, c.updates);
    const ProfileFile settings(program / "Vantrell.ini");
    // The text is stored as published: 07 stays 07 although it was compared as 7. Without an
    // update the old text must remain.
    EXPECT_EQ(settings.readString("Version", "Program", ""), c.updates ? c.program : c.myProgram);
    EXPECT_EQ(settings.readString("Version", "Database", ""), c.updates ? c.database : c.myDatabase);
    EXPECT_EQ(std::filesystem::exists(program / "notes.txt"), c.updates);
  }
}

TEST_F(UpdateTest, ListedFilesAreFetchedInOrderJoinedWithoutSeparatorAndReplaceOldOnes) {
  settingsFile("5", "3");
  writeFile(pub() / "v2_ex_a.txt", "plug-in notes");
  // Served under the name as listed; installed into the sub-folder.
  writeFile(pub() / "v2_help\\Vantrell.chm", "help pages");
  writeFile(pub() / "v2_Vantrell.mdb", "new database");
  writeFile(program / "Vantrell.mdb", "old database");
  // The location ends in v2_ and not in a slash, so an address is right only if the name is
  // appended as it stands: pub/v2_ and ex_a.txt give pub/v2_ex_a.txt.
  unsignedInfo(server.url("pub/v2_"), "5", "4", {"ex_a.txt", "help\\Vantrell.chm", "Vantrell.mdb"});

  const auto outcome = run();

  // The outcome keeps each name as listed, with its backslash, although that file lands in the
  // sub-folder help.
  EXPECT_THAT(outcome.installed, ElementsAre("ex_a.txt", "help\\Vantrell.chm", "Vantrell.mdb"));
  EXPECT_THAT(server.requestedPaths(),
              ElementsAre("/pub/update.ini", "/pub/v2_ex_a.txt", "/pub/v2_help\\Vantrell.chm", "/pub/v2_Vantrell.mdb"));
  EXPECT_EQ(readFile(program / "ex_a.txt"), "plug-in notes");
  EXPECT_EQ(readFile(program / "help/Vantrell.chm"), "help pages");
  EXPECT_EQ(readFile(program / "Vantrell.mdb"), "new database");
  // The last file fetched is the database, and "new database" is 12 bytes long, so both the count
  // received and the length announced end at 12.
  EXPECT_EQ(view.lastCount, 12);
  EXPECT_EQ(view.expectedLengths.back(), 12);
  EXPECT_FALSE(std::filesystem::exists(program / ".update-staging"));
  EXPECT_FALSE(std::filesystem::exists(program / "update.ini"));
}

TEST_F(UpdateTest, NoFilesSectionStillRecordsTheNumbers) {
  settingsFile("5", "3");
  unsignedInfo(server.url("pub/"), "6", "3", {});
  // Having nothing to install is no failure: 6 is greater than 5, so the run counts as an update
  // and must record the number, or the next run would find the same difference again.
  EXPECT_TRUE(run().updated);
  EXPECT_THAT(server.requestedPaths(), ElementsAre("/pub/update.ini"));
  EXPECT_EQ(ProfileFile(program / "Vantrell.ini").readString("Version", "Program", ""), "6");
}

// Each failure ends the run: the old file stays, the numbers are not written,
// nothing after the failing request is fetched.
TEST_F(UpdateTest, FailuresEndTheRunAndKeepTheOldFiles) {
  struct Case {
    const char* what;
    std::string location;
    std::vector<std::string> files;
    const char* programNumber;
    const char* message;
    // The paths asked for after the info file, in order. An empty list means the run must stop
    // before it asks for any listed file.
    std::vector<std::string> requested;
  };
  writeFile(pub() / "a.txt", std::string(100000, 'a'));
  writeFile(pub() / "b.txt", "b");
  const std::string root = server.url();
  // Version texts are checked before any file is requested, but a name only when its turn comes:
  // with a.txt and then an empty name, a.txt is still fetched. It is not installed, though, as the
  // checks below show. In the other rows with two files, b.txt must not be requested once the
  // first one has failed.
  const Case cases[] = {
      {"listed file missing", root + "pub/", {"gone.txt", "b.txt"}, "6", "404", {"/pub/gone.txt"}},
      {"redirect", root + "redirect/pub/", {"a.txt"}, "6", "redirects are not followed", {"/redirect/pub/a.txt"}},
      {"cut transfer", root + "cut/pub/", {"a.txt", "b.txt"}, "6", "a.txt was not installed", {"/cut/pub/a.txt"}},
      {"bad version text", root + "pub/", {"a.txt"}, "6.1", "'6.1' is not a valid integer value", {}},
      {"empty version text", root + "pub/", {"a.txt"}, "", "'' is not a valid integer value", {}},
      {"parent segment", root + "pub/", {"../escape.txt", "b.txt"}, "6", "\"..\" segments are not allowed", {}},
      {"absolute name", root + "pub/", {"/etc/escape.txt"}, "6", "absolute paths are not allowed", {}},
      {"drive letter", root + "pub/", {"C:escape.txt"}, "6", "drive letters are not allowed", {}},
      {"backslash parent", root + "pub/", {"help\\..\\..\\escape.txt"}, "6", "segments are not allowed", {}},
      {"empty name", root + "pub/", {"a.txt", ""}, "6", "the name is empty", {"/pub/a.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both the old file and the settings are written anew for each case, so that no case depends
    // on what the one before it left.
    writeFile(program / "a.txt", "old a");
    settingsFile("5", "3");
    const std::string before = settingsText();
    unsignedInfo(c.location, c.programNumber, "3", c.files);
    // The server's log grows over all cases. The count taken here lets the check below drop the
    // requests of earlier ones.
    const auto requestsBefore = server.requestedPaths().size();

    EXPECT_THAT(failureOf(), HasSubstr(c.message));

    auto requested = server.requestedPaths();
    requested.erase(requested.begin(), requested.begin() + static_cast<std::ptrdiff_t>(requestsBefore));
    // This must end the test when it fails, because front() and begin() + 1 are undefined on an
    // empty vector.
    ASSERT_FALSE(requested.empty());
    EXPECT_EQ(requested.front(), "/pub/update.ini");
    EXPECT_EQ(std::vector<std::string>(requested.begin() + 1, requested.end()), c.requested);
    EXPECT_EQ(readFile(program / "a.txt"), "old a");
    EXPECT_EQ(settingsText(), before);
    EXPECT_FALSE(std::filesystem::exists(program / "b.txt"));
    // This is where "../escape.txt" would land. "help\..\..\escape.txt" leads to the same place,
    // as its first step up only leaves help again.
    EXPECT_FALSE(std::filesystem::exists(program.path().parent_path() / "escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(program / ".update-staging"));
    // A failed run leaves the info file for the next run to replace.
    EXPECT_TRUE(std::filesystem::exists(program / "update.ini"));
  }
}

TEST_F(UpdateTest, InfoFileFailures) {
  settingsFile("5", "3");
  // Nothing has been published yet, so the request for the info file itself is answered with 404,
  // and no empty or partial update.ini may be left behind.
  EXPECT_THAT(failureOf(), HasSubstr("404"));
  EXPECT_FALSE(std::filesystem::exists(program / "update.ini"));

  // A comment line of 70000 characters takes the file over the limit of 65536 bytes while its
  // contents stay plain INI text, so only the size can be the reason for the failure.
  writeFile(pub() / "update.ini", "[Version]\r\n;" + std::string(70000, 'x') + "\r\n");
  EXPECT_THAT(failureOf(), HasSubstr("longer than 65536 bytes"));

  writeFile(program / "Vantrell.ini",
            "[Update]\r\nURL=http://127.0.0.1:" + std::to_string(closedPort()) + "/\r\nFileName=update.ini\r\n");
  EXPECT_THAT(failureOf(), HasSubstr("127.0.0.1"));

  // The three names are refused for different reasons: the first leaves the program folder, the
  // second has the ending of code, and the third is the settings file in another case.
  for (const char* name : {"../update.ini", "ex_evil.dll", "vantrell.ini"}) {
    SCOPED_TRACE(name);
    writeFile(program / "Vantrell.ini",
              "[Update]\r\nURL=" + server.url("pub/") + "\r\nFileName=" + std::string(name) + "\r\n");
    EXPECT_THAT(failureOf(), HasSubstr("Refused file name"));
  }

  // A source left unset is named as such, whatever else is missing.
  const std::string settings = (program / "Vantrell.ini").string();
  // An empty FileName and a missing one give the same message. When both keys are missing, as in
  // the last row, the URL is the one named.
  const struct {
    std::string content;
    std::string message;
  } unset[] = {
      {"[Update]\r\nURL=" + server.url("pub/") + "\r\nFileName=\r\n", settings + " sets no [Update] FileName"},
      {"[Update]\r\nURL=" + server.url("pub/") + "\r\n", settings + " sets no [Update] FileName"},
      {"[Update]\r\nFileName=update.ini\r\n", settings + " sets no [Update] URL"},
      {"[Version]\r\nProgram=5\r\n", settings + " sets no [Update] URL"},
  };
  for (const auto& c : unset) {
    SCOPED_TRACE(c.content);
    writeFile(program / "Vantrell.ini", c.content);
    EXPECT_THAT(failureOf(), HasSubstr(c.message));
  }
}

TEST_F(UpdateTest, EndlessAndStalledAnswersFail) {
  writeFile(pub() / "a.txt", std::string(100000, 'a'));
  writeFile(program / "a.txt", "old a");
  // The limit is set in megabytes of 1024 * 1024 bytes, so 1 gives the 1048576 of the message. It
  // is what ends a download that has no end of its own.
  settingsFile("5", "3", "MaxFileSizeMB=1\r\n");
  unsignedInfo(server.url("endless/"), "6", "3", {"a.txt"});
  EXPECT_THAT(failureOf(), HasSubstr("longer than 1048576 bytes"));
  EXPECT_EQ(readFile(program / "a.txt"), "old a");

  unsignedInfo(server.url("stall/pub/"), "6", "3", {"a.txt"});
  // The time limit is cut to one second to keep the test short. Here the server goes silent, so
  // the check for no data at all ends the run.
  EXPECT_THAT(failureOf(seconds(1)), HasSubstr("nothing was received for 1 seconds"));
  EXPECT_EQ(readFile(program / "a.txt"), "old a");

  // Here bytes keep coming, so the check for silence alone would not end the run. The lowest
  // accepted rate, 1024 bytes a second, does.
  unsignedInfo(server.url("trickle/pub/"), "6", "3", {"a.txt"});
  EXPECT_THAT(failureOf(seconds(1)), HasSubstr("less than 1024 bytes a second were received for 1 seconds"));
  EXPECT_EQ(readFile(program / "a.txt"), "old a");
}

TEST_F(UpdateTest, SignedUpdateInstallsVerifiedCodeAndRemembersTheSerial) {
  settingsWithKey("5", "3");
  writeFile(pub() / "ex_new.dll", kElf);
  writeFile(pub() / "Update", kElf);
  // With a key, a release may even bring its own settings file; without one, a later test expects
  // the same name to be refused.
  writeFile(pub() / "Vantrell.ini", "[Update]\r\nPublicKey=replaced\r\n");
  writeFile(program / "ex_new.dll", "old plug-in");
  signedInfo("6", "3", 41);

  const auto outcome = run();

  // The list that signedInfo makes is in byte order, where capitals come before small letters: U,
  // V, then e.
  EXPECT_THAT(outcome.installed, ElementsAre("Update", "Vantrell.ini", "ex_new.dll"));
  EXPECT_EQ(readFile(program / "ex_new.dll"), kElf);
  // HTTP carries no file permissions, so the execute bit has to be set by the updater when it
  // installs the program.
  EXPECT_EQ(std::filesystem::status(program / "Update").permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::owner_exec);
  const ProfileFile settings(program / "Vantrell.ini");
  // The published Vantrell.ini has no [Version] section. The numbers are found here only if they
  // are recorded after that file has taken its place; written earlier, they would be lost with the
  // old file.
  EXPECT_EQ(settings.readString("Version", "Program", ""), "6");
  EXPECT_EQ(settings.readString("Version", "Serial", ""), "41");
}

TEST_F(UpdateTest, TamperedOrUnverifiableDownloadsAreRefused) {
  struct Case {
    const char* what;
    // Publishes an info file and usually spoils something after it. It is given the fixture as an
    // argument and runs once the good file and the settings are in place.
    std::function<void(UpdateTest&)> tamper;
    const char* message;
    bool infoOnly;  // refused before any listed file is requested
  };
  // The flipped byte keeps the file at 204 bytes (100 + 1 + 103), so only the digest can tell. The
  // longer file has 208 bytes and is stopped at its published length instead. The replayed info
  // file is signed correctly and its program number 6 is greater than 5, so the serial alone, 39
  // against 40, gives it away.
  const Case cases[] = {
      {"flipped byte in a listed file",
       [](UpdateTest& t) {
         // Signing comes first, so that the info file holds the digest of the good file and the
         // change below contradicts it.
         t.signedInfo("6", "3", 50);
         writeFile(t.pub() / "ex_new.dll", kElf.substr(0, 100) + "\x02" + kElf.substr(101));
       },
       "ex_new.dll does not match its published SHA-256 digest", false},
      {"listed file longer than published",
       [](UpdateTest& t) {
         t.signedInfo("6", "3", 50);
         writeFile(t.pub() / "ex_new.dll", kElf + "more");
       },
       "longer than 204 bytes", false},
      {"changed byte in the info file",
       [](UpdateTest& t) {
         std::string text = t.signedInfo("6", "3", 50);
         // "Program=" is 8 characters long, so the offset lands on the digit 6.
         text[text.find("Program=6") + 8] = '7';
         writeFile(t.pub() / "update.ini", text);
       },
       "signature does not match", true},
      {"unsigned info file", [](UpdateTest& t) { t.unsignedInfo(t.server.url("pub/"), "6", "3", {"ex_new.dll"}); },
       "is not signed", true},
      {"signed by another key", [](UpdateTest& t) { t.signedInfo("6", "3", 50, update::generateKeyPair().secretKey); },
       "signature does not match", true},
      {"bytes after the signature line",
       [](UpdateTest& t) {
         writeFile(t.pub() / "update.ini", t.signedInfo("6", "3", 50) + "[Files]\r\nFile1=other.dll\r\n");
       },
       "data after its signature line", true},
      {"replayed lower serial", [](UpdateTest& t) { t.signedInfo("6", "3", 39); }, "lower than the 40", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(pub() / "ex_new.dll", kElf);
    writeFile(program / "ex_new.dll", "old plug-in");
    settingsWithKey("5", "3", "");
    // The serial of the last installed release. The cases signed with 50 pass this check and so
    // reach the one they are about.
    ProfileFile(program / "Vantrell.ini").writeString("Version", "Serial", "40");
    c.tamper(*this);
    // Taken after the serial is written, so the comparison below also shows that a refused run
    // leaves the serial at 40.
    const std::string before = settingsText();
    const auto requestsBefore = server.requestedPaths().size();

    EXPECT_THAT(failureOf(), HasSubstr(c.message));

    // One request is the info file alone; the second is ex_new.dll, which has to be fetched before
    // its length or digest can be found wrong.
    EXPECT_EQ(server.requestedPaths().size() - requestsBefore, c.infoOnly ? 1u : 2u);
    EXPECT_EQ(readFile(program / "ex_new.dll"), "old plug-in");
    EXPECT_EQ(settingsText(), before);
  }
}

TEST_F(UpdateTest, WithoutAKeyOnlyDataIsInstalled) {
  settingsFile("5", "3");
  writeFile(pub() / "readme.txt", "data");
  writeFile(pub() / "plugin.bin", kElf);
  writeFile(pub() / "im_new.DLL", "no magic, but the name says code");
  writeFile(program / "plugin.bin", "old");
  // The harmless file is listed first and could be installed by itself. It must still not appear,
  // because one refused file stops the whole release.
  unsignedInfo(server.url("pub/"), "6", "3", {"readme.txt", "plugin.bin"});
  EXPECT_THAT(failureOf(), HasSubstr("plugin.bin holds executable code and cannot be verified"));
  EXPECT_FALSE(std::filesystem::exists(program / "readme.txt"));
  EXPECT_EQ(readFile(program / "plugin.bin"), "old");

  // This file has no code in it, so its ending must be enough, in capitals too. plugin.bin above
  // is the opposite: a plain name, caught by its first bytes.
  unsignedInfo(server.url("pub/"), "6", "3", {"im_new.DLL"});
  EXPECT_THAT(failureOf(), HasSubstr("im_new.DLL holds executable code"));
  EXPECT_FALSE(std::filesystem::exists(program / "im_new.DLL"));

  // Even a signed info file proves nothing without a key to check it.
  signedInfo("6", "3", 50);
  // The signed info file lists all of pub(), including the two files that count as code. The
  // settings hold no key, so they are refused as before.
  EXPECT_THAT(failureOf(), HasSubstr("cannot be verified"));
}

// Without a key, code is refused by the name the file gets here, not the one
// listed, and by what the file it replaces is: a program that may be run.
// Qt's qt.conf beside the programs names where Qt loads its plug-ins from.
TEST_F(UpdateTest, WithoutAKeyNoListedNameOrReplacedProgramLetsCodeIn) {
  settingsFile("5", "3");
  const std::string settingsBefore = readFile(program / "Vantrell.ini");
  // The second name has a real backslash in it, which Linux allows in a file name. A listed name
  // is requested with its backslash, so without this copy the answer would be 404 and not the
  // refusal under test.
  for (const char* served : {"Vantrell.ini", "Vantrell.ini\\."})
    writeFile(pub() / served, "[Update]\r\nURL=http://elsewhere.example/\r\nPublicKey=theirs\r\n");
  for (const char* served : {"qt.conf", "QT.CONF"}) writeFile(pub() / served, "[Paths]\r\nPlugins=/tmp\r\n");
  writeFile(program / "Vantrell", "old program");
  // The execute bit is what marks the old file as a program. The new file has no telling name, no
  // ELF magic and no #! line, so nothing else gives a reason to refuse it.
  std::filesystem::permissions(program / "Vantrell", std::filesystem::perms(0755));
  writeFile(pub() / "Vantrell", "echo a script without a first line that says so");
  // The first three spellings all mean the settings file once the dot segments are resolved, so a
  // comparison with the listed text alone would let them through.
  for (const char* listed : {"Vantrell.ini/.", "Vantrell.ini\\.", "./Vantrell.ini", "Vantrell", "qt.conf", "QT.CONF"}) {
    unsignedInfo(server.url("pub/"), "6", "3", {listed});
    EXPECT_THAT(failureOf(), HasSubstr("holds executable code and cannot be verified")) << listed;
  }
  EXPECT_EQ(readFile(program / "Vantrell.ini"), settingsBefore);
  EXPECT_EQ(readFile(program / "Vantrell"), "old program");
  EXPECT_FALSE(std::filesystem::exists(program / "qt.conf"));
  EXPECT_FALSE(std::filesystem::exists(program / "QT.CONF"));
}

// A length in an unsigned info file shortens the user's limit but never lifts it.
TEST_F(UpdateTest, AnUnsignedLengthNeverLiftsTheSizeLimit) {
  // 2 << 20 is 2097152 bytes, twice the limit of 1 MB set below.
  writeFile(pub() / "a.txt", std::string(2 << 20, 'a'));
  writeFile(program / "a.txt", "old a");
  settingsFile("5", "3", "MaxFileSizeMB=1\r\n");
  // The line break inside the name puts a File1Length line after the File1 line. It announces the
  // file's true 2097152 bytes, so the download would succeed if that length replaced the user's
  // limit.
  unsignedInfo(server.url("pub/"), "6", "3", {"a.txt\r\nFile1Length=" + std::to_string(2 << 20)});
  EXPECT_THAT(failureOf(), HasSubstr("longer than 1048576 bytes"));
  EXPECT_EQ(readFile(program / "a.txt"), "old a");

  // The smaller of the two numbers applies: 100 is below 1048576, so the transfer is stopped at
  // 100 bytes.
  unsignedInfo(server.url("pub/"), "6", "3", {"a.txt\r\nFile1Length=100"});
  EXPECT_THAT(failureOf(), HasSubstr("longer than 100 bytes"));
  EXPECT_EQ(readFile(program / "a.txt"), "old a");
}

TEST_F(UpdateTest, MalformedKeyFailsBeforeAnyRequest) {
  for (const char* key : {"not base64!", "c2hvcnQ=",
                          "dw2IZFVAYVeQPSeRM/Chq7Oj9nd9ii7oTxWhZSu2X7OzcR8FO8iuckezp+AUTLPulGAN1eMEaSwssKgcNR0pKw=="}) {
    SCOPED_TRACE(key);
    settingsFile("5", "3", "PublicKey=" + std::string(key) + "\r\n");
    EXPECT_THAT(failureOf(), HasSubstr("[Update] PublicKey is not"));
  }
  // The log covers all the keys tried, so not even the info file was asked for: the key is checked
  // before the network is used.
  EXPECT_TRUE(server.requestedPaths().empty());
}

// A failure that wraps another one, or names its reason, is worded wholly in
// the language of the run.
TEST_F(UpdateTest, FailuresAreWordedInTheLanguageOfTheRun) {
  // Each %s is filled in order. 517 wraps 516, so a cut download reads as the address, " -> ", the
  // reason, and then "; a.txt fehlt". 503 supplies the reason inside 501 in the same way.
  writeFile(program / "Test.lng",
            "[ResourceStrings]\n501_RefusedFileName='Name \"%s\" abgelehnt: %s'\n503_NameEmpty='leer'\n"
            "516_TransferFailed='%s -> %s'\n517_NotInstalled='%s; %s fehlt'\n");
  TbsCorePolyglot core(program.path());
  // Test.lng was written straight into the program folder, hence the languages folder ".\" and a
  // language named after the file without its ending.
  core.SetLanguagesFolder(".\\");
  core.SetLanguage("Test");
  writeFile(pub() / "a.txt", std::string(100000, 'a'));
  settingsFile("5", "3");
  const struct {
    std::string location;
    std::vector<std::string> files;
    // The reason for a broken transfer stands between these two parts and is not compared. For the
    // empty name the whole message is known, so both hold all of it.
    std::string begins, ends;
  } cases[] = {
      {server.url("cut/pub/"), {"a.txt"}, server.url("cut/pub/a.txt") + " -> ", "; a.txt fehlt"},
      {server.url("pub/"), {""}, "Name \"\" abgelehnt: leer", "Name \"\" abgelehnt: leer"},
  };
  for (const auto& c : cases) {
    unsignedInfo(c.location, "6", "3", c.files);
    try {
      run();
      ADD_FAILURE() << "no failure";
    } catch (const Message& error) {
      EXPECT_THAT(messageText(error), ::testing::StartsWith(c.begins));
      EXPECT_THAT(messageText(error), ::testing::EndsWith(c.ends));
    }
  }
}

// Settings with a publisher key and a chosen info file name. Installed are 5 and 3, and the source
// is pub/, where the tests place a file of the same name to be fetched.
void settingsNaming(UpdateTest& t, std::string_view infoName) {
  writeFile(t.program / "Vantrell.ini",
            "[Update]\r\nURL=" + t.server.url("pub/") + "\r\nFileName=" + std::string(infoName) +
                "\r\nPublicKey=" + testPublicKey() + "\r\n[Version]\r\nProgram=5\r\nDatabase=3\r\n");
}

// With a publisher key, the server's (unsigned) info file must never land on
// the settings file or on a program before its signature is checked.
TEST_F(UpdateTest, AnInfoFileNameNeverTakesThePlaceOfTheSettings) {
  // Both files are really served, so an updater that accepted the name would have something to
  // overwrite the settings with, and the checks below would see it.
  writeFile(pub() / "Vantrell.ini", "[Update]\r\nURL=http://elsewhere.example/\r\nPublicKey=theirs\r\n");
  writeFile(pub() / "qt.conf", "[Paths]\r\nPlugins=/tmp\r\n");
  // "Vantrell.ini/." is the settings file again once the path is resolved; qt.conf does not exist
  // here yet and must not be created.
  for (const char* infoName : {"Vantrell.ini/.", "qt.conf"}) {
    SCOPED_TRACE(infoName);
    settingsNaming(*this, infoName);
    const std::string before = settingsText();

    EXPECT_THAT(failureOf(), HasSubstr("Refused file name"));
    EXPECT_EQ(settingsText(), before);
  }
  EXPECT_FALSE(std::filesystem::exists(program / "qt.conf"));
}

TEST_F(UpdateTest, AnInfoFileNameNeverTakesThePlaceOfAProgram) {
  writeFile(program / "Vantrell", "old program");
  // Without the execute bit this would be a plain data file with an ordinary name, and the test
  // would not be about a program.
  std::filesystem::permissions(program / "Vantrell", std::filesystem::perms(0755));
  writeFile(pub() / "Vantrell", "echo not signed by anyone");
  settingsNaming(*this, "Vantrell");

  // Only the fact of a failure is checked, not its wording, since an empty text would mean the run
  // succeeded. What counts is that the program below is unchanged.
  EXPECT_NE(failureOf(), "");
  EXPECT_EQ(readFile(program / "Vantrell"), "old program");
}

// A signed release whose last file is refused must not leave the program
// folder half old, half new: nothing of the release is installed.
TEST_F(UpdateTest, ARefusedFileLeavesNoPartOfTheReleaseInstalled) {
  settingsWithKey("5", "3");
  writeFile(program / "ex_a.dll", "old plug-in a");
  writeFile(program / "ex_b.dll", "old plug-in b");
  writeFile(pub() / "ex_a.dll", kElf + "a");
  writeFile(pub() / "ex_b.dll", kElf + "b");
  signedInfo("6", "3", 50);
  // The swapped file is as long as the signed one, 205 bytes, so its length raises no doubt and
  // the digest has to catch it. By then ex_a.dll has arrived and passed its own check.
  writeFile(pub() / "ex_b.dll", kElf + "X");  // swapped on the server after signing

  EXPECT_THAT(failureOf(), HasSubstr("does not match its published SHA-256 digest"));
  EXPECT_TRUE(readFile(program / "ex_b.dll") == "old plug-in b");
  // Comparing inside EXPECT_TRUE keeps the binary contents out of the output when the check fails.
  EXPECT_TRUE(readFile(program / "ex_a.dll") == "old plug-in a") << "ex_a.dll of the refused release was installed";
}

// A file that cannot take its place once every file has arrived (a folder
// in the way, a file where its folder should be) must not leave the files
// renamed into place before it installed: the old release stays whole.
TEST_F(UpdateTest, AFileThatCannotBeInstalledUndoesTheFilesInstalledBeforeIt) {
  const struct {
    const char* what;
    std::string blocked;
    // The path the error must name. In the second case it is the file data, not the listed
    // data/b.txt, because data is what stands in the way.
    const char* inTheWayName;
    std::function<void(const std::filesystem::path&)> inTheWay;
  } cases[] = {
      {"a folder of that name", "help", "help",
       [](const std::filesystem::path& p) {
         std::filesystem::create_directory(p / "help");
         writeFile(p / "help/index.html", "old help");
       }},
      {"a file where its folder should be", "data/b.txt", "data",
       [](const std::filesystem::path& p) { writeFile(p / "data", "old data"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir folder;
    writeFile(folder / "a.txt", "old a");
    c.inTheWay(folder.path());
    // Written by hand because each case has a folder of its own, while settingsFile fills the
    // fixture's program folder. The flow is built directly below for the same reason.
    writeFile(folder / "Vantrell.ini", "[Update]\r\nURL=" + server.url("pub/") +
                                           "\r\nFileName=update.ini\r\n[Version]\r\nProgram=5\r\nDatabase=3\r\n");
    const std::string settingsBefore = readFile(folder / "Vantrell.ini");
    writeFile(pub() / "a.txt", "new a");
    std::filesystem::create_directories(pub() / "new");
    writeFile(pub() / "new/c.txt", "new file");
    std::filesystem::create_directories((pub() / c.blocked).parent_path());
    writeFile(pub() / c.blocked, "new b");
    // The blocked file comes last, after one that replaces an old file and one that needs a new
    // folder, so both kinds of change have to be undone.
    unsignedInfo(server.url("pub/"), "6", "3", {"a.txt", "new/c.txt", c.blocked});

    update::UpdateFlow flow({folder.path(), seconds(60)}, view);
    try {
      flow.run();
      ADD_FAILURE() << "no failure";
    } catch (const std::exception& error) {
      EXPECT_THAT(error.what(), HasSubstr((folder / c.inTheWayName).string()));
    }

    EXPECT_EQ(readFile(folder / "a.txt"), "old a");
    // The folder itself must go, not only c.txt: it was made for this release and was not there
    // before.
    EXPECT_FALSE(std::filesystem::exists(folder / "new"));
    EXPECT_EQ(readFile(folder / "Vantrell.ini"), settingsBefore);
    EXPECT_FALSE(std::filesystem::exists(folder / ".update-staging"));
  }
}

// The numbers are recorded as the last step of installing a release: when the
// settings file cannot take them, the files already in place are taken back,
// or the next run would take the new files for old ones and never record them,
// or, with some numbers written, take the old files for new ones.
TEST_F(UpdateTest, SettingsThatCannotTakeTheNumbersLeaveTheOldReleaseInstalled) {
  const std::filesystem::path settings = program / "Vantrell.ini";
  // In the second case the limit leaves 4 bytes beyond the present settings. Changing 5 to 6 needs
  // no more room, but the serial no longer fits. The long title set below puts that limit above
  // 2000 bytes, so the release's own files, 204 bytes at most, still arrive and the failure comes
  // only at the recording.
  const struct {
    const char* what;
    // Keeps the settings file from being written, for the superuser too;
    // returns the call that removes the cause.
    std::function<std::function<void()>()> block;
  } cases[] = {
      {"a read-only settings file",
       [&] {
         std::filesystem::permissions(settings, std::filesystem::perms(0444));
         // The returned call refers to the path by reference, which holds because the path is
         // declared outside the loop and outlives every case.
         return [&] { std::filesystem::permissions(settings, std::filesystem::perms(0644)); };
       }},
      // Room for the program number, not for the serial: the numbers must
      // not be recorded in part.
      {"a disk full once the program number is written",
       [&] { return fileSizeLimit(std::filesystem::file_size(settings) + 4); }},
  };
  writeFile(pub() / "a.txt", "new a");
  writeFile(pub() / "ex_a.dll", kElf);
  std::filesystem::create_directories(pub() / "new");
  writeFile(pub() / "new/c.txt", "new file");
  // Signed once for both cases. Each case writes the settings anew, so the release is newer than
  // what is installed every time.
  signedInfo("6", "3", 50);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(program / "a.txt", "old a");
    writeFile(program / "ex_a.dll", "old plug-in");
    std::filesystem::remove_all(program / "new");
    settingsWithKey("5", "3");
    // The user's other settings, longer than any file of the release.
    ProfileFile(settings).writeString("FormMain", "Title", std::string(2000, 't'));
    const std::string before = settingsText();

    const std::function<void()> unblock = c.block();
    const std::string failure = failureOf();
    // The cause is removed before anything is checked, because the second run below has to write
    // the settings. The failure's text is kept until then.
    unblock();

    EXPECT_THAT(failure, HasSubstr("Unable to write to " + settings.string()));
    // The message has two parts: the file that could not be written, and the statement that the
    // update was not installed, which the checks below hold it to.
    EXPECT_THAT(failure, HasSubstr("the update was not installed"));
    EXPECT_EQ(readFile(program / "a.txt"), "old a");
    EXPECT_EQ(readFile(program / "ex_a.dll"), "old plug-in");
    EXPECT_FALSE(std::filesystem::exists(program / "new"));
    EXPECT_EQ(settingsText(), before);
    EXPECT_FALSE(std::filesystem::exists(program / ".update-staging"));

    // The same release now installs in full. Had the failed run recorded 6, the numbers would be
    // equal and this run would fetch no files.
    EXPECT_EQ(failureOf(), "");
    EXPECT_EQ(readFile(program / "a.txt"), "new a");
    EXPECT_EQ(readFile(program / "ex_a.dll"), kElf);
    EXPECT_EQ(readFile(program / "new/c.txt"), "new file");
    const ProfileSnapshot recorded = ProfileFile(settings).read();
    EXPECT_EQ(recorded.readString("Version", "Program", ""), "6");
    EXPECT_EQ(recorded.readString("Version", "Serial", ""), "50");
    EXPECT_EQ(recorded.readString("FormMain", "Title", ""), std::string(2000, 't'));
  }
}

// The publisher's tool refuses what no updater would install.
TEST_F(UpdateTest, SignRefusesNamesTheUpdaterRefuses) {
  // On Linux the first is an ordinary file name, so it can be created here, but an updater reads
  // it as a drive letter. The second lies in the folder where downloads are staged.
  for (const char* name : {"C:notes.txt", ".update-staging/x.txt"}) {
    SCOPED_TRACE(name);
    const TempDir folder;
    writeFile(folder / "readme.txt", "data");
    std::filesystem::create_directories((folder / name).parent_path());
    writeFile(folder / name, "data");
    // Everything but the file name is acceptable, and the folder also holds a plain readme.txt, so
    // the exception can be put down to the name.
    const update::Publication publication{"update.ini", "http://127.0.0.1/", "6", "3", "", 1, {}};
    EXPECT_ANY_THROW(update::signedInfoFor(folder.path(), publication, testSecretKey()));
  }
}

// The info file's name is asked for as listed names are: percent-encoded.
TEST_F(UpdateTest, TheInfoFileNameIsPercentEncodedLikeListedNames) {
  // Left as it is, the # would begin a fragment, which is not sent to the server, and the request
  // would miss the file.
  writeFile(program / "Vantrell.ini", "[Update]\r\nURL=" + server.url("pub/") +
                                          "\r\nFileName=update #2.ini\r\n[Version]\r\nProgram=5\r\nDatabase=3\r\n");
  // The numbers equal the installed ones, so nothing else is needed: the run succeeds as soon as
  // the info file is found and read.
  writeFile(pub() / "update #2.ini", "[Version]\r\nProgram=5\r\nDatabase=3\r\n");
  EXPECT_EQ(failureOf(), "");
}

// An info file saved as "Unicode" (UTF-16 with a byte-order mark) is read as
// the settings file is.
TEST_F(UpdateTest, AnInfoFileSavedAsUtf16IsRead) {
  settingsFile("5", "3");
  writeFile(pub() / "notes.txt", "listed");
  // NumOfFiles says how many names follow, and they are numbered from File1. The text is written
  // out here because it has to be converted as a whole before it is saved.
  const std::string text = "[Location]\r\nURL=" + server.url("pub/") +
                           "\r\n[Version]\r\nProgram=6\r\nDatabase=3\r\n[Files]\r\nNumOfFiles=1\r\nFile1=notes.txt\r\n";
  // FF FE marks little-endian text, so the converted text must have the low byte first: the
  // opening bracket becomes 5B 00. Read as single bytes, the file would show no section at all.
  writeFile(pub() / "update.ini", "\xFF\xFE" + utf8ToUtf16(text, false));
  EXPECT_EQ(failureOf(), "");
  EXPECT_EQ(readFile(program / "notes.txt"), "listed");
}

}  // namespace
}  // namespace vantrell::test
