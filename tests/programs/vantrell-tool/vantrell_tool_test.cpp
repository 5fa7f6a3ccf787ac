// Runs the real vantrell-tool and reads what it prints.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/base/version.h"
#include "tests/common/program_database.h"
#include "tests/common/temp_dir.h"

namespace {

using vantrell::test::TempDir;
using vantrell::test::writeFile;

// Holds what one command line left behind. The status is the exit code, or -1 when the process
// popen started did not exit normally, so it can't be mistaken for the 0, 1 or 2 the tests expect.
// Both texts are raw bytes, since several tests compare encodings and line ends exactly.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// The command goes through the shell, so callers may put quotes and redirections in the arguments
// and a prefix such as "ulimit -f 2; exec" or "cd ... &&" in the tool. popen catches standard
// output alone, so standard error goes to a file in the directory, overwritten by each run. That
// path is not quoted, so it must hold no spaces, and it must be absolute because the redirection
// takes effect after a leading cd.
ToolRun runTool(const TempDir& dir, const std::string& arguments, const std::string& tool = VANTRELL_TOOL_PATH) {
  const std::string command = tool + " " + arguments + " 2>" + (dir / "stderr").string();
  ToolRun run{};
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  // Reads until end of file before pclose, so a child with much output can't block on a full pipe.
  // Appending by count keeps any zero bytes.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, got);
  const int status = ::pclose(pipe);
  // pclose returns an encoded wait status, not the exit code, so it has to be unpacked before it
  // can be compared with 1 or 2.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Read after pclose, when the command has ended and its messages are complete.
  run.err = vantrell::test::readFile(dir / "stderr");
  return run;
}

TEST(VantrellTool, ReadPrintsTheDocumentOfAllFilesAsJson) {
  TempDir dir;
  // The byte E9 is é in a single-byte Windows code page, while the expected JSON holds it as
  // UTF-8, so the tool has to convert it. The command "%PP%ed.exe /S" is expected back as the
  // program "%PP%ed.exe" and the parameters "/S ", with a space at the end.
  writeFile(
      dir / "a.cmd",
      "cmdow @ /HID\r\nREG ADD %KEY% /V TITLE /D \"Caf\xE9 set\" /f\r\nREG ADD %KEY%\\005 /VE /D \"Editor\" /f\r\n"
      "REG ADD %KEY%\\005 /V 1 /D \"%PP%ed.exe /S\" /f\r\n");
  // The second file carries on key 005 from the first: its value 2 becomes a second row, described
  // as "*" because the description was taken by the first. Its SET PP supplies the path of the
  // whole document, and its lines end in a bare line feed where the first file has carriage
  // returns too.
  writeFile(dir / "b.cmd", "SET PP=%cdrom%\\Apps\\\nREG ADD %KEY%\\005 /V 2 /D \"reg.exe import x.reg\" /f\n");
  const ToolRun run = runTool(dir, "read " + (dir / "a.cmd").string() + " " + (dir / "b.cmd").string());
  ASSERT_EQ(run.status, 0) << run.err;
  // The ordered variant keeps keys in the order written, so the byte comparison with the dump
  // below also fixes the key order.
  const auto expected = nlohmann::ordered_json::parse(R"({
    "title": "Café set", "programPath": "%cdrom%\\Apps\\", "cmdow": true, "increment": "1",
    "rows": [
      {"description": "Editor", "programFile": "%PP%ed.exe", "parameters": "/S "},
      {"description": "*", "programFile": "reg.exe", "parameters": "import x.reg "}
    ]})");
  EXPECT_EQ(nlohmann::ordered_json::parse(run.out), expected);
  // Written row by row, laid out exactly as a dump with an indent of 2.
  EXPECT_EQ(run.out, expected.dump(2) + "\n");
}

TEST(VantrellTool, EmptyFileGivesTheBuiltInHeader) {
  TempDir dir;
  writeFile(dir / "empty.cmd", "");
  const ToolRun run = runTool(dir, "read " + (dir / "empty.cmd").string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(
      nlohmann::ordered_json::parse(run.out),
      nlohmann::ordered_json::parse(
          R"({"title": "Installing Programs", "programPath": "", "cmdow": false, "increment": "1", "rows": []})"));
  // The values were checked above, so parsing and dumping the output again tests the layout alone,
  // including how an empty list of rows is printed.
  EXPECT_EQ(run.out, nlohmann::ordered_json::parse(run.out).dump(2) + "\n");
}

TEST(VantrellTool, ErrorsGoToStandardErrorWithAFailingStatus) {
  TempDir dir;
  // Status 1 stands for work that failed and 2 for a command line that was wrong. Each case also
  // expects its message on standard error and nothing on standard output.
  const struct {
    std::string arguments;
    int status;
    const char* message;
  } cases[] = {
      {"read " + (dir / "missing.cmd").string(), 1, "No such file or directory"},
      {"read", 2, "usage:"},
      {"", 2, "usage:"},
      {"frobnicate", 2, "unknown command"},
      // Output that cannot be written is an error, not a success that printed nothing.
      {"read " + (dir / "empty.cmd").string() + " >/dev/full", 1, "cannot write standard output"},
      {"formats >/dev/full", 1, "cannot write standard output"},
  };
  // The table above holds just the path, so the file may be created here, but it has to exist
  // before the loop. Otherwise the /dev/full case would fail on reading instead of on writing.
  writeFile(dir / "empty.cmd", "");
  for (const auto& c : cases) {
    const ToolRun run = runTool(dir, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
  }
}

}  // namespace

namespace {

TEST(VantrellTool, FormatsListsTheShippedPlugins) {
  TempDir dir;
  const ToolRun run = runTool(dir, "formats");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("import  im_cmd.dll  Windows Command (*.cmd)|*.cmd\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("export  ex_cmd.dll  Windows Command (*.cmd)|*.cmd\n"), std::string::npos) << run.out;
}

// Under a limit on file sizes a write past it fails, and the tool says so,
// instead of being ended by the signal the limit sends.
TEST(VantrellTool, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProgram) {
  TempDir dir;
  std::string rows;
  // Keys 100 to 199 give 84 bytes each, 8400 in all, well over the limit set below.
  for (int i = 0; i < 100; ++i)
    rows += "REG ADD %KEY%\\" + std::to_string(100 + i) + " /VE /D \"App\" /f\r\nREG ADD %KEY%\\" +
            std::to_string(100 + i) + " /V 1 /D \"%PP%setup.exe /S\" /f\r\n";
  writeFile(dir / "in.cmd", "SET INCREMENT=1\r\nREG ADD %KEY% /V TITLE /D \"Office\" /f\r\n" + rows);
  // A target that already exists shows whether a failed conversion damages it: the last check
  // expects the old content back.
  writeFile(dir / "out.cmd", "old");
  // In POSIX shells the limit counts blocks of 512 bytes, so 2 means 1024 bytes. It applies to the
  // shell popen starts and not to the test program. exec replaces that shell with the tool, so the
  // status read is the tool's own.
  const ToolRun run = runTool(dir, "convert " + (dir / "in.cmd").string() + " " + (dir / "out.cmd").string(),
                              "ulimit -f 2; exec " + std::string(VANTRELL_TOOL_PATH));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("out.cmd"), std::string::npos) << run.err;
  EXPECT_EQ(vantrell::test::readFile(dir / "out.cmd"), "old");
}

TEST(VantrellTool, ConvertRoundTripsThroughTheShippedPlugins) {
  TempDir dir;
  writeFile(dir / "in.cmd",
            "cmdow @ /HID\r\nSET PP=%cdrom%\\Apps\\\r\nREG ADD %KEY% /V TITLE /D \"Office\" /f\r\n"
            "REG ADD %KEY%\\010 /VE /D \"Word\" /f\r\nREG ADD %KEY%\\010 /V 1 /D \"%PP%word.exe /q\" /f\r\n"
            "REG ADD %KEY%\\010 /V 2 /D \"reg.exe import x.reg\" /f\r\n");
  const std::string in = (dir / "in.cmd").string();
  const std::string out = (dir / "out.cmd").string();
  ASSERT_EQ(runTool(dir, "convert " + in + " " + out).status, 0);
  // Both files are read back through the same plug-in and compared as documents, so differences in
  // the batch text that don't change the meaning are allowed.
  const ToolRun original = runTool(dir, "read --with im_cmd.dll " + in);
  const ToolRun converted = runTool(dir, "read --with im_cmd.dll " + out);
  ASSERT_EQ(converted.status, 0) << converted.err;
  EXPECT_EQ(nlohmann::ordered_json::parse(converted.out), nlohmann::ordered_json::parse(original.out));
  // Two documents that were both read as empty would pass the comparison above, so known values
  // are checked as well: key 010 gives the increment "10", and its values 1 and 2 give two rows.
  EXPECT_EQ(nlohmann::ordered_json::parse(converted.out)["increment"], "10");
  EXPECT_EQ(nlohmann::ordered_json::parse(converted.out)["rows"].size(), 2u);

  ASSERT_EQ(runTool(dir, "convert " + in + " " + out + " --from im_cmd.dll --to ex_cmd.dll").status, 0);
  // A plug-in that doesn't exist is a failure at work, status 1, while a name containing a path,
  // as on the next line, is refused as wrong usage, status 2.
  EXPECT_EQ(runTool(dir, "convert " + in + " " + out + " --from im_none.dll").status, 1);
  EXPECT_EQ(runTool(dir, "convert " + in + " " + out + " --to ../ex_cmd.dll").status, 2);
  EXPECT_EQ(runTool(dir, "convert " + in).status, 2);
}

// An empty plug-in name (an unset shell variable) is a mistake: it neither
// reads the file as a batch file nor picks the default plug-in.
TEST(VantrellTool, AnEmptyPluginNameIsAUsageError) {
  TempDir dir;
  writeFile(dir / "in.cmd",
            "REG ADD %KEY%\\005 /VE /D \"Editor\" /f\r\nREG ADD %KEY%\\005 /V 1 /D \"ed.exe /S\" /f\r\n");
  const std::string in = (dir / "in.cmd").string();
  const std::string out = (dir / "out.cmd").string();
  // The quotes '' make the shell pass an empty argument. Without them the argument would vanish
  // and a different mistake would be tested.
  const struct {
    std::string arguments;
    const char* message;
  } cases[] = {
      {"read --with '' " + in, "--with needs a plug-in file name"},
      {"convert " + in + " " + out + " --from ''", "--from needs a plug-in file name"},
      {"convert " + in + " " + out + " --to ''", "--to needs a plug-in file name"},
  };
  for (const auto& c : cases) {
    const ToolRun run = runTool(dir, c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
  }
  // The two convert cases must be refused before the target is created.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(VantrellTool, BadPluginsAreReportedAndTheOthersStillWork) {
  TempDir dir;
  // The tool and its plug-ins are copied to the temporary directory so that broken ones can be put
  // beside them without touching the build directory.
  const std::filesystem::path built = std::filesystem::path(VANTRELL_TOOL_PATH).parent_path();
  for (const char* file : {"vantrell-tool", "ex_cmd.dll", "im_cmd.dll"})
    std::filesystem::copy_file(built / file, dir / file);
  writeFile(dir / "im_bad.dll", "a text file");
  writeFile(dir / "ex_bad.dll", "a text file");
  const std::string tool = (dir / "vantrell-tool").string();

  const ToolRun formats = runTool(dir, "formats", tool);
  EXPECT_EQ(formats.status, 0) << formats.err;
  EXPECT_NE(formats.out.find("import  im_cmd.dll  Windows Command (*.cmd)|*.cmd"), std::string::npos) << formats.out;
  EXPECT_NE(formats.out.find("export  ex_cmd.dll"), std::string::npos) << formats.out;
  // The text after the last colon comes from loading the library and may vary by system, so the
  // check stops there.
  EXPECT_NE(formats.err.find("vantrell-tool: warning: Could not load dll im_bad.dll: "), std::string::npos)
      << formats.err;
  EXPECT_NE(formats.err.find("vantrell-tool: warning: Could not load dll ex_bad.dll: "), std::string::npos)
      << formats.err;

  writeFile(dir / "in.cmd",
            "REG ADD %KEY%\\005 /VE /D \"Editor\" /f\r\nREG ADD %KEY%\\005 /V 1 /D \"ed.exe /S\" /f\r\n");
  // Names no plug-in, so the tool has to choose one with the broken files present. It warns about
  // im_bad.dll and still converts with status 0.
  const ToolRun convert = runTool(dir, "convert " + (dir / "in.cmd").string() + " " + (dir / "out.cmd").string(), tool);
  EXPECT_EQ(convert.status, 0) << convert.err;
  EXPECT_NE(convert.err.find("im_bad.dll"), std::string::npos) << convert.err;
  EXPECT_NE(vantrell::test::readFile(dir / "out.cmd").find("ed.exe /S"), std::string::npos);
}

TEST(VantrellTool, DbAddListAndFindWorkOnTheNamedDatabase) {
  TempDir dir;
  const auto file = vantrell::test::makeProgramDatabase(dir);
  const std::string db = " --database " + file.string();
  // The name is passed with the single byte E9 and has to come back as UTF-8. The file name of 60
  // characters is expected cut to 50, and commands not given come back as empty strings, not null.
  const ToolRun added = runTool(dir, "db add --name 'Caf\xE9 Tool' --file " + std::string(60, 'x') +
                                         " --params '/S /D=x' --extract --command2 'regedit /s a.reg'" + db);
  ASSERT_EQ(added.status, 0) << added.err;
  const auto record = nlohmann::ordered_json::parse(added.out);
  EXPECT_EQ(record, nlohmann::ordered_json::parse(R"({"ProgID": 1, "ProgramName": "Café Tool",
      "Executable": ")" + std::string(50, 'x') + R"(", "Parameters": "/S /D=x", "Extract": true,
      "Command1": "", "Command2": "regedit /s a.reg", "Command3": ""})"));
  // The same name, this time given in UTF-8. It makes a second record with an equal name for the
  // find below.
  ASSERT_EQ(runTool(dir, "db add --name 'Caf\xC3\xA9 Tool' --file second.exe" + db).status, 0);
  // Double quotes let the apostrophe through the shell. The name has to be stored as plain text:
  // the list below must still show three records, the last with this exact name.
  ASSERT_EQ(runTool(dir, "db add --name \"x'); DROP TABLE Programs; --\" --file y" + db).status, 0);

  const ToolRun listed = runTool(dir, "db list" + db);
  ASSERT_EQ(listed.status, 0) << listed.err;
  const auto all = nlohmann::ordered_json::parse(listed.out);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], record);
  EXPECT_EQ(all[1]["Executable"], "second.exe");
  EXPECT_EQ(all[2]["ProgramName"], "x'); DROP TABLE Programs; --");

  const ToolRun found = runTool(dir, "db find 'Café Tool'" + db);
  ASSERT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(nlohmann::ordered_json::parse(found.out), record);  // the first of the two
  // "Caf" is just the start of a stored name, so finding nothing shows that the whole name has to
  // match.
  const ToolRun missing = runTool(dir, "db find 'Caf'" + db);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no program is named \"Caf\""), std::string::npos) << missing.err;
}

TEST(VantrellTool, DbReportsFileAndUsageErrors) {
  TempDir dir;
  const ToolRun empty = runTool(dir, "db list --database " + vantrell::test::makeProgramDatabase(dir).string());
  ASSERT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(nlohmann::ordered_json::parse(empty.out), nlohmann::ordered_json::array());

  const std::string missing = (dir / "none.mdb").string();
  // Adding is tried as well as listing, because opening a database to write could create the
  // missing file. The check after the loop makes sure neither did.
  for (const std::string command : {"db list --database ", "db add --name a --file b --database "}) {
    const ToolRun run = runTool(dir, command + missing);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  for (const char* wrong : {"db", "db drop", "db add --name a", "db find", "db list --bogus", "db add --file",
                            "db list --database ''", "db add --name a --file b --database ''"})
    EXPECT_EQ(runTool(dir, wrong).status, 2) << wrong;

  // A pipe is refused at once instead of waiting for a writer.
  const auto pipe = dir / "pipe.mdb";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opening a pipe to read normally blocks until someone writes. If the tool did wait, timeout
  // would end it after 20 seconds with a status other than 1, so the test would fail instead of
  // hanging.
  const ToolRun piped = runTool(dir, "db list --database " + pipe.string(), "timeout 20 " VANTRELL_TOOL_PATH);
  EXPECT_EQ(piped.status, 1);
  EXPECT_NE(piped.err.find("no regular file"), std::string::npos) << piped.err;
}

// A file name is a file name: "file:" does not make it a URI naming another
// file or switching off locking.
TEST(VantrellTool, DbOpensTheFileNamedWhateverItsName) {
  TempDir dir;
  const auto named = vantrell::test::makeProgramDatabase(dir, "file:a.db");
  vantrell::test::makeProgramDatabase(dir, "a.db");
  vantrell::test::makeProgramDatabase(dir, "file:a.db?immutable=1");
  // Changing to the directory lets the name be passed as a bare "file:a.db". With a full path in
  // front it would not begin with "file:" and would test nothing.
  const std::string inDir = "cd '" + dir.path().string() + "' && " VANTRELL_TOOL_PATH;
  ASSERT_EQ(runTool(dir, "db add --name Named --file n.exe --database file:a.db", inDir).status, 0);
  ASSERT_EQ(runTool(dir, "db add --name Other --file o.exe --database 'file:a.db?immutable=1'", inDir).status, 0);
  // Read as a URI, "file:a.db" would mean a.db, and "?immutable=1" would be an option and not part
  // of the name. The counts 1, 0 and 1 show that each record went into the file literally named.
  EXPECT_EQ(vantrell::test::RawDatabase(named).count(), 1);
  EXPECT_EQ(vantrell::test::RawDatabase(dir / "a.db").count(), 0);
  EXPECT_EQ(vantrell::test::RawDatabase(dir / "file:a.db?immutable=1").count(), 1);
  const ToolRun listed = runTool(dir, "db list --database file:a.db", inDir);
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(nlohmann::ordered_json::parse(listed.out)[0]["ProgramName"], "Named");
}

// A database made elsewhere whose key is no INTEGER PRIMARY KEY gives new
// records no number: such a record is refused, not stored to be lost, and a
// record already there without a number is shown with a null key.
TEST(VantrellTool, DbRefusesToStoreARecordItCouldNeverFindAgain) {
  TempDir dir;
  const auto file = dir / "made-elsewhere.mdb";
  // In SQLite a column declared INT PRIMARY KEY is not an alias of the row number and may hold
  // null. The second INSERT gives no ProgID, so its record is stored with a null key.
  vantrell::test::RawDatabase(file).exec(
      "CREATE TABLE Programs (ProgID INT PRIMARY KEY, ProgramName TEXT, Executable TEXT, Parameters TEXT, "
      "Extract INTEGER, Command1 TEXT, Command2 TEXT, Command3 TEXT);"
      "INSERT INTO Programs (ProgID, ProgramName, Executable) VALUES (1, '7-Zip', '7z.exe');"
      "INSERT INTO Programs (ProgramName, Executable) VALUES ('Nameless key', 'n.exe')");
  const std::string db = " --database " + file.string();
  // Tried twice to show that a refusal leaves nothing behind that changes the next attempt. The
  // count stays at the two records made above.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const ToolRun added = runTool(dir, "db add --name Notepad++ --file npp.exe" + db);
    EXPECT_EQ(added.status, 1) << added.out;
    EXPECT_NE(added.err.find("gives new records no number of their own"), std::string::npos) << added.err;
  }
  EXPECT_EQ(vantrell::test::RawDatabase(file).count(), 2);

  const ToolRun found = runTool(dir, "db find 'Nameless key'" + db);
  ASSERT_EQ(found.status, 0) << found.err;
  EXPECT_TRUE(nlohmann::ordered_json::parse(found.out)["ProgID"].is_null()) << found.out;

  // A table without row numbers at all: refused the same way, nothing left half-done.
  const auto keyed = dir / "without-rowid.mdb";
  // With DEFAULT 7 an insert that names no key would succeed with key 7, so the refusal can't rely
  // on the insert failing. The count of 0 at the end shows that no such record was kept.
  vantrell::test::RawDatabase(keyed).exec(
      "CREATE TABLE Programs (ProgID INTEGER PRIMARY KEY DEFAULT 7, ProgramName TEXT, Executable TEXT, "
      "Parameters TEXT, Extract INTEGER, Command1 TEXT, Command2 TEXT, Command3 TEXT) WITHOUT ROWID");
  const ToolRun added = runTool(dir, "db add --name Notepad++ --file npp.exe --database " + keyed.string());
  EXPECT_EQ(added.status, 1) << added.out;
  EXPECT_NE(added.err.find("gives new records no number of their own"), std::string::npos) << added.err;
  EXPECT_EQ(vantrell::test::RawDatabase(keyed).count(), 0);
}

TEST(VantrellTool, DbListReadsTheShippedCatalogue) {
  TempDir dir;
  // Gives no --database, so the tool falls back on its own catalogue. The size is checked as a
  // lower bound, which lets records be added without changing the test.
  const ToolRun run = runTool(dir, "db list");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto all = nlohmann::ordered_json::parse(run.out);
  EXPECT_GE(all.size(), 60u);
  const ToolRun found = runTool(dir, "db find 7-Zip");
  ASSERT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(nlohmann::ordered_json::parse(found.out)["Parameters"], "/S");
}

}  // namespace

namespace {

TEST(VantrellTool, VersionPrintsEachFilesRecord) {
  TempDir dir;
  writeFile(dir / "plain.dll", "no version here");
  const std::string shipped = (std::filesystem::path(VANTRELL_TOOL_PATH).parent_path() / "ex_cmd.dll").string();
  // Results come in the order of the arguments. A file that can be read but has no version is no
  // error: it gets an empty version and the status stays 0.
  const ToolRun run = runTool(dir, "version " + shipped + " " + (dir / "plain.dll").string());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto printed = nlohmann::ordered_json::parse(run.out);
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[0]["version"], vantrell::kProgramVersion);
  EXPECT_EQ(printed[1]["file"], (dir / "plain.dll").string());
  EXPECT_EQ(printed[1]["version"], "");
  EXPECT_EQ(runTool(dir, "version").status, 2);

  // One path doesn't exist and the other is a directory. A good file comes first each time, and
  // the output must still be empty, so one unreadable file means no partial list is printed.
  for (const auto& unreadable : {dir / "missing.dll", dir.path()}) {
    const ToolRun failed = runTool(dir, "version " + shipped + " '" + unreadable.string() + "'");
    EXPECT_EQ(failed.status, 1) << unreadable;
    EXPECT_NE(failed.err.find(unreadable.string()), std::string::npos) << failed.err;
    EXPECT_EQ(failed.out, "");
  }
}

}  // namespace
