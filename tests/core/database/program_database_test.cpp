// The data layer on real SQLite files in temporary folders.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <set>
#include <string>

#include "core/database/database_connection.h"
#include "core/database/database_table.h"
#include "core/database/programs_table.h"
#include "tests/common/program_database.h"
#include "tests/common/temp_dir.h"

namespace {

using namespace vantrell;
using test::LockHolder;
using test::RawDatabase;
using test::TempDir;

// The access mode travels in the connection string, so a test picks reading or writing by the
// string it hands to a connection.
std::string readOnly(const std::filesystem::path& file) {
  return programDatabaseConnectionString(file, AccessMode::Read);
}
std::string readWrite(const std::filesystem::path& file) {
  return programDatabaseConnectionString(file, AccessMode::ReadWrite);
}

// A connection with a short busy wait, so tests of locks stay quick.
struct Opened {
  // The default limit is read from a default-made DatabaseConnection, so tests that pass none run
  // under the class's own statement limit and follow it if it changes.
  explicit Opened(const std::string& connectionString,
                  std::chrono::milliseconds statementTimeout = DatabaseConnection().statementTimeout)
      : connection(connectionString) {
    // Both limits are set before open(), so they are in place for whatever opening does. The test
    // of a held write lock expects at least 100 ms of waiting, so this value has to stay above
    // that.
    connection.busyTimeout = std::chrono::milliseconds(150);
    connection.statementTimeout = statementTimeout;
    connection.open();
    // Opening leaves the cursor on the first record, or at eof() in an empty table. Several tests
    // read from there without calling first().
    table.open(connection);
  }
  // Members are destroyed in reverse order, so the table goes before the connection it was opened
  // on. Swapping these two declarations would turn that around.
  DatabaseConnection connection;
  DatabaseTable table{programs::kTable};
};

// Runs an action that has to fail and hands back the text of its DatabaseError. Any other kind of
// exception passes through and fails the test that called it.
std::string messageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const DatabaseError& error) {
    return error.what();
  }
  // The failure is recorded without ending the test. The empty text returned then makes the
  // caller's searches for expected words fail too.
  ADD_FAILURE() << "no DatabaseError";
  return {};
}

// Reads the whole table from its first record, wherever the cursor stood, and leaves the cursor at
// eof(). A test that needs a position afterwards has to move there again.
std::vector<ProgramRecord> walk(DatabaseTable& table) {
  std::vector<ProgramRecord> records;
  for (table.first(); !table.eof(); table.next()) records.push_back(currentProgram(table));
  return records;
}

// The fields run name, executable, parameters, extract, then the three commands. The two records
// differ in extract and in the first command, so a value left over from one shows up in the other.
const ProgramRecord kSevenZip{"7-Zip", "%PP%7z.exe", "/S", false, "regedit /s 7z.reg", "", ""};
const ProgramRecord kVlc{"VLC", "%PP%vlc.exe", "/L=1033 /S", true, "", "", ""};

TEST(ProgramDatabase, StoresRecordsAndWalksThemInStoredOrder) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  {
    // The inner scope closes the writing connection first, so what is read below comes from the
    // file and not from anything the writer still held.
    Opened db(readWrite(file));
    EXPECT_TRUE(db.table.eof());
    storeProgram(db.table, kVlc);
    EXPECT_EQ(currentProgram(db.table), kVlc);  // the cursor is on the stored record
    storeProgram(db.table, kSevenZip);
  }
  Opened db(readOnly(file));
  // The records went in with the later name first, so a walk sorted by name would give the
  // opposite order and fail here.
  EXPECT_EQ(walk(db.table), (std::vector<ProgramRecord>{kVlc, kSevenZip}));
  RawDatabase raw(file);
  EXPECT_EQ(raw.column("SELECT ProgID FROM Programs ORDER BY ProgID"), (std::vector<std::string>{"1", "2"}));
  // quote() gives '' for an empty text and NULL for a missing value, which a plain SELECT might
  // not tell apart. An empty command is stored as an empty text.
  EXPECT_EQ(raw.value("SELECT quote(Command2) FROM Programs WHERE ProgID = 1"), "''");
}

TEST(ProgramDatabase, ReadOnlyModeRefusesWrites) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  Opened db(readOnly(file));
  // Opening the table for reading works; it is the store that has to fail, with SQLite's own word
  // for a database that cannot be written and the path of the file.
  const std::string message = messageOf([&] { storeProgram(db.table, kSevenZip); });
  EXPECT_NE(message.find("readonly"), std::string::npos) << message;
  EXPECT_NE(message.find(file.string()), std::string::npos) << message;
  EXPECT_EQ(RawDatabase(file).count(), 0);
}

TEST(ProgramDatabase, AMissingFileIsReportedAndNeverCreated) {
  TempDir dir;
  // Both modes are tried, since SQLite can create a missing file when it opens one for writing.
  for (const auto& text : {readOnly(dir / "Vantrell.mdb"), readWrite(dir / "Vantrell.mdb")}) {
    DatabaseConnection connection(text);
    const std::string message = messageOf([&] { connection.open(); });
    EXPECT_NE(message.find((dir / "Vantrell.mdb").string()), std::string::npos) << message;
    EXPECT_NE(message.find("No such file"), std::string::npos) << message;
    EXPECT_FALSE(connection.connected());
  }
  // An empty folder shows that neither attempt left a database or a side file behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(ProgramDatabase, ForeignFilesGiveClearErrors) {
  TempDir dir;
  const struct {
    const char* name;
    // The contents hold zero bytes, so they are built with an explicit length: 4 + 15 + 5 = 24
    // bytes. Built from the bare literal, the string would end at its first byte, which is zero.
    std::string content;
    const char* expected;
  } cases[] = {
      {"jet.mdb", std::string("\0\1\0\0Standard Jet DB\0\1\0\0\0", 24), "Access files are not read"},
      {"ace.accdb", std::string("\0\1\0\0Standard ACE DB\0\2\0\0\0", 24), "Access files are not read"},
      {"text.mdb", std::string(4096, 'x'), "file is not a database"},
  };
  // The first two files are told by their header and get a message of their own; the third has no
  // known header and gets SQLite's. All three messages carry the path.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::writeFile(dir / c.name, c.content);
    DatabaseConnection connection(readOnly(dir / c.name));
    const std::string message = messageOf([&] { connection.open(); });
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    EXPECT_NE(message.find((dir / c.name).string()), std::string::npos) << message;
    // The file is compared byte for byte afterwards, because a refused file must not be altered by
    // the attempt to open it.
    EXPECT_EQ(test::readFile(dir / c.name), c.content);
  }
}

// A file made elsewhere may compute a column to any size for
// each row read; SQLite gives no such value (it reads as missing), where
// every read took that much memory.
TEST(ProgramDatabase, AHugeComputedValueIsNeverHeldInMemory) {
  TempDir dir;
  const auto file = dir / "made-elsewhere.mdb";
  // A generated column not marked STORED keeps nothing in the row, so the file stays small and
  // printf builds 20,000,000 characters at each read. That is above the 16 * 1024 * 1024 =
  // 16,777,216 bytes allowed below.
  RawDatabase(file).exec(
      "CREATE TABLE Programs (ProgID INTEGER PRIMARY KEY, ProgramName TEXT, Executable TEXT, Extract, Command1, "
      "Command2, Command3, Parameters TEXT GENERATED ALWAYS AS (printf('%.*c', 20000000, 'x')));"
      "INSERT INTO Programs (ProgramName, Executable) VALUES ('7-Zip', '%PP%7z.exe')");
  Opened db(readOnly(file));
  const std::vector<ProgramRecord> records = walk(db.table);
  // The oversized value must not cost the record: it is still walked and its other columns keep
  // their texts.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].programName, "7-Zip");
  EXPECT_LE(records[0].parameters.size(), 16u * 1024 * 1024);
}

// A file made elsewhere can make one statement work for hours: a name
// computed slowly (some 30 ms) for each of many records, a trigger joining a
// table with itself on every store. The statement is stopped with an error,
// nothing is stored, and the connection goes on answering.
TEST(ProgramDatabase, AStatementThatWorksWithoutEndIsStoppedWithAnError) {
  // ProgramName is left out here because each case adds it in its own way, once as a computed
  // column and once as a plain one.
  const std::string columns =
      "ProgID INTEGER PRIMARY KEY, Executable TEXT, Parameters, Extract, Command1, Command2, Command3";
  // The recursive query counts from 1 to 100000 and stores one record for each number, all in a
  // single statement.
  const std::string records =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
      "INSERT INTO Programs (Executable) SELECT 'setup.exe' FROM n;";
  // One case is slow in reading and the other in storing, so the limit is tried on both paths. At
  // some 30 ms a name, 100000 names take about 3000 seconds; the trigger joins 1000 rows four
  // times over, which is 10^12 combinations.
  const struct {
    const char* name;
    std::string schema;
    std::function<void(DatabaseTable&)> work;
    const char* failure;
  } cases[] = {
      {"computed name",
       // Added once the records are in, as each insert would compute it too.
       "CREATE TABLE Programs (" + columns + ");" + records +
           "ALTER TABLE Programs ADD COLUMN ProgramName TEXT "
           "GENERATED ALWAYS AS (printf('%.*c', 10000000, Executable))",
       [](DatabaseTable& table) { table.forEachText(programs::kProgramName, [](auto&&...) { return true; }); },
       "Cannot read the table Programs"},
      {"trigger on store",
       "CREATE TABLE Programs (" + columns + ", ProgramName TEXT);" + records +
           "CREATE TABLE Filler (x);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
           "INSERT INTO Filler SELECT i FROM n;"
           "CREATE TRIGGER Slow AFTER INSERT ON Programs BEGIN "
           "SELECT max(a.x + b.x + c.x + d.x) FROM Filler a, Filler b, Filler c, Filler d; END",
       [](DatabaseTable& table) { storeProgram(table, kVlc); }, "Cannot store the record in the table Programs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "made-elsewhere.mdb";
    RawDatabase(file).exec(c.schema);
    // With a limit of 300 ms either case is stopped long before it could end by itself, and the
    // test still finishes quickly.
    Opened db(readWrite(file), std::chrono::milliseconds(300));
    const std::string message = messageOf([&] { c.work(db.table); });
    EXPECT_NE(message.find(c.failure), std::string::npos) << message;
    EXPECT_NE(message.find(file.string() + ": the database was stopped after working too long"), std::string::npos)
        << message;
    // In the trigger case the insert had already begun when it was stopped, so an unchanged count
    // shows that it was undone.
    EXPECT_EQ(RawDatabase(file).count(), 100000);
    // The stop applies to one statement. The same connection has to answer the next short read, so
    // nothing of the interruption may stay set.
    db.table.first();
    EXPECT_EQ(db.table.text(programs::kExecutable), "setup.exe");
  }
}

TEST(ProgramDatabase, AMissingTableOrColumnIsReportedWhenTheTableOpens) {
  TempDir dir;
  // One file lacks the table altogether, the other has the table with only its first two columns,
  // so Executable is the first one found missing.
  RawDatabase(dir / "none.mdb").exec("CREATE TABLE Other (x)");
  RawDatabase(dir / "old.mdb").exec("CREATE TABLE Programs (ProgID INTEGER PRIMARY KEY, ProgramName TEXT)");
  for (const auto& [name, expected] :
       {std::pair{"none.mdb", "no such table: Programs"}, std::pair{"old.mdb", "no such column: Executable"}}) {
    DatabaseConnection connection(readOnly(dir / name));
    // This call stands outside messageOf on purpose: both files are proper databases and the
    // connection must open. The missing parts come to light only when the table opens.
    connection.open();
    DatabaseTable table(programs::kTable);
    const std::string message = messageOf([&] { table.open(connection); });
    EXPECT_NE(message.find(expected), std::string::npos) << message;
    // A failed open must not leave the table looking usable.
    EXPECT_FALSE(table.active());
  }
}

TEST(ProgramDatabase, TextsAreCutToTheirWidthInWholeCharacters) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  const std::string sixty(60, 'x');
  std::string accented;  // 300 two-byte characters
  // Each character takes two bytes, so the name is 600 bytes long. Cut to 255 characters it keeps
  // 510 bytes; a cut at 255 bytes would end in the middle of a character.
  for (int i = 0; i < 300; ++i) accented += "\xC3\xA9";
  // 49 letters and the three-byte euro sign make 50 characters in 52 bytes. A cut counted in bytes
  // would keep 50 of them and leave a lone first byte of the euro sign.
  const std::string boundary = std::string(49, 'a') + "\xE2\x82\xAC" + "tail";  // the euro sign is the 50th
  {
    Opened db(readWrite(file));
    storeProgram(db.table, ProgramRecord{accented, sixty, std::string(300, 'p'), false, "", "", ""});
    storeProgram(db.table, ProgramRecord{"b", boundary, "", false, "", "", ""});
  }
  RawDatabase raw(file);
  EXPECT_EQ(raw.column("SELECT Executable FROM Programs ORDER BY ProgID"),
            (std::vector<std::string>{std::string(50, 'x'), std::string(49, 'a') + "\xE2\x82\xAC"}));
  // length() counts characters in a text and bytes in a blob, so this one value checks both: 255
  // characters and 510 bytes.
  EXPECT_EQ(raw.value("SELECT length(ProgramName) || ' ' || length(CAST(ProgramName AS BLOB)) FROM Programs ORDER BY "
                      "ProgID LIMIT 1"),
            "255 510");
  EXPECT_EQ(raw.value("SELECT length(Parameters) FROM Programs ORDER BY ProgID LIMIT 1"), "255");
}

TEST(ProgramDatabase, TextsThatAreNotUtf8AreStoredAsUtf8) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  Opened db(readWrite(file));
  storeProgram(db.table, ProgramRecord{"Caf\xE9", "", "", false, "", "", ""});
  // The single byte E9 is no valid UTF-8 at the end of a text. It is taken as Windows-1252, where
  // it is U+00E9, and that is C3 A9 in UTF-8.
  EXPECT_EQ(RawDatabase(file).value("SELECT ProgramName FROM Programs"), "Caf\xC3\xA9");
  // The searched text goes through the same conversion as the stored one, so a name given in the
  // old code page still finds its record.
  EXPECT_TRUE(db.table.locate(programs::kProgramName, "Caf\xE9"));
}

TEST(ProgramDatabase, HostileTextsAreStoredAsTheyAre) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  // Quotes, semicolons, comment marks, a parameter mark and printf codes would each change meaning
  // if they were pasted into a statement or used as a format. They come back unchanged only if
  // they are handled purely as values.
  const ProgramRecord hostile{
      "x'); DROP TABLE Programs; --", "\"; DELETE FROM Programs; --", "' OR 1=1 --", true, "%s %n", "?1", "\\'"};
  Opened db(readWrite(file));
  storeProgram(db.table, kVlc);
  storeProgram(db.table, hostile);
  EXPECT_EQ(walk(db.table), (std::vector<ProgramRecord>{kVlc, hostile}));
  ASSERT_TRUE(db.table.locate(programs::kProgramName, hostile.programName));
  EXPECT_EQ(currentProgram(db.table), hostile);
  // Pasted into a WHERE clause this text would be true for every record. As a value it equals no
  // name, so nothing is found.
  EXPECT_FALSE(db.table.locate(programs::kProgramName, "' OR '1'='1"));
}

TEST(ProgramDatabase, DuplicateNamesAreListedTwiceAndFoundFirst) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  Opened db(readWrite(file));
  // The two records share a name and differ in the rest, so the executable tells which of them the
  // cursor is on.
  storeProgram(db.table, ProgramRecord{"Same", "first.exe", "/1", false, "c1", "", ""});
  storeProgram(db.table, kVlc);
  storeProgram(db.table, ProgramRecord{"Same", "second.exe", "/2", true, "", "", ""});
  std::vector<std::string> names;
  for (db.table.first(); !db.table.eof(); db.table.next()) names.push_back(db.table.text(programs::kProgramName));
  EXPECT_EQ(names, (std::vector<std::string>{"Same", "VLC", "Same"}));
  // The loop above ended at eof(), so finding the first of the two shows that the search starts at
  // the beginning of the table and not at the cursor.
  ASSERT_TRUE(db.table.locate(programs::kProgramName, "Same"));
  EXPECT_EQ(db.table.text(programs::kExecutable), "first.exe");
  // The walk goes on from the located record.
  db.table.next();
  // The next record is the one stored second, not the other "Same": locate only places the cursor
  // and does not narrow the walk to matching records.
  EXPECT_EQ(db.table.text(programs::kProgramName), "VLC");
}

TEST(ProgramDatabase, LocateMatchesTheWholeTextExactlyAndKeepsTheCursorWhenNothingMatches) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  Opened db(readWrite(file));
  storeProgram(db.table, kSevenZip);
  storeProgram(db.table, kVlc);
  ASSERT_TRUE(db.table.locate(programs::kProgramName, "VLC"));
  // The misses are a shorter text, another case, a trailing space, an empty text and a longer
  // text. Each would match under some looser comparison.
  for (const char* miss : {"VL", "vlc", "VLC ", "", "7-Zip2"}) {
    SCOPED_TRACE(miss);
    EXPECT_FALSE(db.table.locate(programs::kProgramName, miss));
    // The cursor was put on this record before the loop, so every miss has to leave it there.
    EXPECT_EQ(currentProgram(db.table), kVlc);
  }
}

// A name is found as it is listed: a name an older program stored in the
// Windows code page, one stored as a blob and a missing one (listed as "").
TEST(ProgramDatabase, LocateFindsANameAsItIsListedWhateverItIsStoredAs) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  // The CAST keeps the raw bytes but marks them as text, which gives a text value that is not
  // valid UTF-8. The x'..' literal without a CAST is stored as a blob, and the last record has no
  // name at all.
  RawDatabase(file).exec(
      "INSERT INTO Programs (ProgramName, Executable) VALUES ('7-Zip', '%PP%7z.exe');"
      "INSERT INTO Programs (ProgramName, Executable) VALUES (CAST(x'436166E9' AS TEXT), 'cafe.exe');"
      "INSERT INTO Programs (ProgramName, Executable) VALUES (x'4E6F74657061642B2B', 'npp.exe');"
      "INSERT INTO Programs (ProgramName, Executable) VALUES (NULL, 'nameless.exe')");
  Opened db(readOnly(file));
  std::set<std::string> listed;
  // The names are gathered as the listing gives them, already converted, because those are the
  // texts a user could pick and search for.
  db.table.forEachText(programs::kProgramName, [&](std::string_view name, RecordPlace&&) {
    listed.emplace(name);
    return true;
  });
  const std::map<std::string, std::string> executables = {
      {"7-Zip", "%PP%7z.exe"}, {"Caf\xC3\xA9", "cafe.exe"}, {"Notepad++", "npp.exe"}, {"", "nameless.exe"}};
  // Every listed name is searched for in the same table. The executable proves that the match led
  // to the right record, since the four records have different ones.
  for (const auto& [name, executable] : executables) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(listed.contains(name));
    ASSERT_TRUE(db.table.locate(programs::kProgramName, name));
    EXPECT_EQ(currentProgram(db.table).executable, executable);
  }
  EXPECT_TRUE(db.table.locate(programs::kProgramName, "Caf\xE9")) << "the name as the older program typed it";
  // The accent counts: a plain "e" does not match. The cursor stays on the record found one step
  // before, which the next check reads.
  EXPECT_FALSE(db.table.locate(programs::kProgramName, "Cafe"));
  EXPECT_EQ(currentProgram(db.table).executable, "cafe.exe");
}

// Tables made elsewhere may hold keys that are no row numbers: text, NULL,
// fractions, even in a table without row numbers. The walk meets every
// record once and ends; a record found by name walks on from there.
TEST(ProgramDatabase, EveryRecordIsWalkedOnceWhateverItsKey) {
  struct Case {
    const char* table;
    // The names in the order the walk should give them. A name missing here is a record that the
    // table itself did not accept.
    std::vector<std::string> walked;
  };
  // INT PRIMARY KEY is not the row number in SQLite, only INTEGER PRIMARY KEY is, so the first
  // table walks in the order of insertion. Tables WITHOUT ROWID walk in the order of their key:
  // numbers first, then texts, then blobs, which gives 1, 2, 2.5, 'abc', x'00'. The table keyed by
  // name walks by name. In the last one the column called rowid holds 7 in every record, so it
  // cannot serve as the record's position.
  const Case cases[] = {
      {"CREATE TABLE Programs (ProgID INT PRIMARY KEY, ProgramName TEXT, Executable TEXT, Parameters TEXT, "
       "Extract INTEGER, Command1 TEXT, Command2 TEXT, Command3 TEXT)",
       {"Two", "Text key", "Null key", "Half key", "One", "Blob key"}},
      {"CREATE TABLE Programs (ProgID PRIMARY KEY NOT NULL, ProgramName TEXT, Executable TEXT, Parameters TEXT, "
       "Extract INTEGER, Command1 TEXT, Command2 TEXT, Command3 TEXT) WITHOUT ROWID",
       {"One", "Two", "Half key", "Text key", "Blob key"}},
      // The key is another column: ProgID may repeat and be NULL.
      {"CREATE TABLE Programs (ProgID, ProgramName TEXT PRIMARY KEY, Executable TEXT, Parameters TEXT, "
       "Extract INTEGER, Command1 TEXT, Command2 TEXT, Command3 TEXT) WITHOUT ROWID",
       {"Blob key", "Half key", "Null key", "One", "Text key", "Two"}},
      // A column of the table takes the row number's name.
      {"CREATE TABLE Programs (ProgID INT PRIMARY KEY, ProgramName TEXT, Executable TEXT, Parameters TEXT, "
       "Extract INTEGER, Command1 TEXT, Command2 TEXT, Command3 TEXT, rowid INTEGER DEFAULT 7)",
       {"Two", "Text key", "Null key", "Half key", "One", "Blob key"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    TempDir dir;
    const auto file = dir / "made-elsewhere.mdb";
    RawDatabase raw(file);
    raw.exec(c.table);
    // Only the record with the NULL key is inserted with OR IGNORE, because the second table
    // forbids NULL there and would otherwise end the whole batch with an error.
    raw.exec(
        "INSERT INTO Programs (ProgID, ProgramName) VALUES (2, 'Two');"
        "INSERT INTO Programs (ProgID, ProgramName) VALUES ('abc', 'Text key');"
        "INSERT OR IGNORE INTO Programs (ProgID, ProgramName) VALUES (NULL, 'Null key');"
        "INSERT INTO Programs (ProgID, ProgramName) VALUES (2.5, 'Half key');"
        "INSERT INTO Programs (ProgID, ProgramName) VALUES (1, 'One');"
        "INSERT INTO Programs (ProgID, ProgramName) VALUES (x'00', 'Blob key')");
    Opened db(readOnly(file));
    std::vector<std::string> walked;
    // At most six records exist. The bound of 20 ends a walk that goes round in circles, so such a
    // fault shows as a wrong list and not as a test that hangs.
    for (db.table.first(); !db.table.eof() && walked.size() < 20; db.table.next())
      walked.push_back(db.table.text(programs::kProgramName));
    EXPECT_EQ(walked, c.walked);

    // The step after a search is tried from a record whose key is a text, where counting on from a
    // number could not work.
    ASSERT_TRUE(db.table.locate(programs::kProgramName, "Text key"));
    db.table.next();
    ASSERT_FALSE(db.table.eof());
    // The expected successor is taken from the case's own list. "Text key" is not the last name in
    // any of them, so there is an element after it.
    const auto after = std::find(c.walked.begin(), c.walked.end(), "Text key") + 1;
    EXPECT_EQ(db.table.text(programs::kProgramName), *after);
  }
}

// A name found by what it reads as is that record's, even where the first
// column repeats; a table the walk could not tell records apart in is
// refused when it opens.
TEST(ProgramDatabase, AFoundRecordIsTheOneWithThatName) {
  TempDir dir;
  const auto file = dir / "made-elsewhere.mdb";
  RawDatabase raw(file);
  // Both records have ProgID 5 and only the name is the key. A search that remembered its find by
  // the first column could come back with the other record, which sorts first.
  raw.exec(
      "CREATE TABLE Programs (ProgID, ProgramName TEXT PRIMARY KEY, Executable TEXT, Parameters TEXT, "
      "Extract INTEGER, Command1 TEXT, Command2 TEXT, Command3 TEXT) WITHOUT ROWID;"
      "INSERT INTO Programs (ProgID, ProgramName, Executable) VALUES (5, 'Bravo', 'bravo.exe');"
      "INSERT INTO Programs (ProgID, ProgramName, Executable) VALUES (5, CAST(x'436166E9' AS TEXT), 'cafe.exe')");
  {
    Opened db(readOnly(file));
    // The searched UTF-8 text differs from the bytes in the file, so the record can only be
    // matched by what its name reads as.
    ASSERT_TRUE(db.table.locate(programs::kProgramName, "Caf\xC3\xA9"));
    EXPECT_EQ(currentProgram(db.table).executable, "cafe.exe");
  }

  const auto viewed = dir / "view.mdb";
  // A view has neither row numbers nor a key of its own, even though the table behind it has both.
  RawDatabase(viewed).exec(
      "CREATE TABLE Stored (ProgID INTEGER PRIMARY KEY, ProgramName TEXT, Executable TEXT, Parameters TEXT, "
      "Extract INTEGER, Command1 TEXT, Command2 TEXT, Command3 TEXT);"
      "INSERT INTO Stored (ProgramName) VALUES ('b');"
      "CREATE VIEW Programs AS SELECT * FROM Stored");
  // The object is made inside the action because its constructor opens the table, and that is
  // where the error is thrown.
  const std::string message = messageOf([&] { Opened db(readOnly(viewed)); });
  EXPECT_NE(message.find("neither row numbers nor a key"), std::string::npos) << message;
}

// Each name listed carries its record's place, which leads back to that
// record alone: two programs of one name are two places, whatever the
// table's first column holds and whichever columns its key is. A place whose
// record another program deleted meanwhile leads nowhere.
TEST(ProgramDatabase, EveryListedPlaceLeadsBackToItsOwnRecord) {
  const std::string columns =
      "ProgramName TEXT, Executable TEXT, Parameters TEXT, Extract INTEGER, Command1 TEXT, Command2 TEXT, "
      "Command3 TEXT";
  struct Case {
    std::string table;  // empty: the shipped definition
    // These are pieces of SQL and not texts: they are put into the INSERT as written, so NULL,
    // numbers, quoted texts and blobs keep their type.
    std::array<const char*, 3> keys;
  };
  // The cases range from tables where only the row number separates the records, as with three
  // keys of 7, to one whose key needs ProgID and Executable together. The last has a column that
  // hides the name rowid and holds 7 in all records.
  const Case cases[] = {
      {"", {"NULL", "NULL", "NULL"}},
      {"CREATE TABLE Programs (ProgID, " + columns + ")", {"7", "7", "7"}},
      {"CREATE TABLE Programs (ProgID INT PRIMARY KEY, " + columns + ")", {"'abc'", "2.5", "x'00'"}},
      {"CREATE TABLE Programs (ProgID PRIMARY KEY NOT NULL, " + columns + ") WITHOUT ROWID", {"'abc'", "2.5", "x'00'"}},
      {"CREATE TABLE Programs (ProgID, " + columns + ", PRIMARY KEY (ProgID, Executable)) WITHOUT ROWID",
       {"7", "7", "7"}},
      {"CREATE TABLE Programs (ProgID, " + columns + ", rowid INTEGER DEFAULT 7)", {"'abc'", "2.5", "1"}},
  };
  using Reached = std::pair<std::string, std::string>;  // name and executable
  // Two records share a name while every executable is different, so the executable identifies a
  // record in the checks below.
  const Reached stored[] = {{"Same", "first.exe"}, {"Other", "other.exe"}, {"Same", "second.exe"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    TempDir dir;
    const auto file = c.table.empty() ? test::makeProgramDatabase(dir) : dir / "made-elsewhere.mdb";
    RawDatabase raw(file);
    if (!c.table.empty()) raw.exec(c.table);
    for (std::size_t i = 0; i < std::size(stored); ++i)
      raw.exec(std::string("INSERT INTO Programs (ProgID, ProgramName, Executable, Extract) VALUES (") + c.keys[i] +
               ", '" + stored[i].first + "', '" + stored[i].second + "', 0)");
    Opened db(readOnly(file));
    // All places are collected first and used only after the listing has ended, so they have to
    // stay good beyond the call that made them.
    std::vector<std::pair<std::string, RecordPlace>> listed;
    db.table.forEachText(programs::kProgramName, [&](std::string_view name, RecordPlace&& place) {
      listed.emplace_back(name, std::move(place));
      return true;
    });
    std::vector<Reached> reached;
    // The pointers refer to elements of listed, which is not changed after this point. Adding to
    // it later could move its elements and leave the pointers dangling.
    std::map<std::string, const RecordPlace*> placeOf;  // by executable
    for (const auto& [name, place] : listed) {
      ASSERT_TRUE(db.table.moveTo(place));
      reached.emplace_back(db.table.text(programs::kProgramName), db.table.text(programs::kExecutable));
      EXPECT_EQ(reached.back().first, name);
      placeOf[reached.back().second] = &place;
    }
    // Tables without row numbers list in key order and the others by row number. Sorting lets one
    // expected list serve every case.
    std::ranges::sort(reached);
    EXPECT_EQ(reached, (std::vector<Reached>{{"Other", "other.exe"}, {"Same", "first.exe"}, {"Same", "second.exe"}}));

    // Another connection removes the record while its place is still held here. That works because
    // the open table keeps no lock between calls.
    raw.exec("DELETE FROM Programs WHERE Executable = 'second.exe'");
    ASSERT_TRUE(db.table.moveTo(*placeOf.at("first.exe")));
    // The other record named "Same" is still there, so a place that fell back on the name would
    // wrongly succeed.
    EXPECT_FALSE(db.table.moveTo(*placeOf.at("second.exe")));
    // A failed move leaves the cursor where the last good one put it.
    EXPECT_EQ(db.table.text(programs::kExecutable), "first.exe");
  }
}

TEST(ProgramDatabase, MissingValuesReadAsEmptyAndNo) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  // The first record leaves out everything but its name, the second sets Extract alone, and the
  // third has no name, a number as executable and a blob as parameters.
  RawDatabase(file).exec(
      "INSERT INTO Programs (ProgramName) VALUES ('bare');"
      "INSERT INTO Programs (ProgramName, Extract) VALUES ('yes', 1);"
      "INSERT INTO Programs (ProgramName, Executable, Parameters) VALUES (NULL, 42, x'CAFE')");
  Opened db(readOnly(file));
  const auto records = walk(db.table);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], (ProgramRecord{"bare", "", "", false, "", "", ""}));
  EXPECT_TRUE(records[1].extract);
  EXPECT_EQ(records[2].programName, "");
  EXPECT_EQ(records[2].executable, "42");
  // CA would open a two-byte sequence, but FE cannot continue one. So each byte is read by itself,
  // as U+00CA and U+00FE, which take two bytes each in UTF-8.
  EXPECT_EQ(records[2].parameters, "\xC3\x8A\xC3\xBE");  // bytes that are no UTF-8 read as Windows-1252
}

TEST(ProgramDatabase, ARefusedRecordIsNeverStoredLater) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  // The trigger refuses only an empty name, so the same table turns away one record and accepts
  // the next. Its text has to reach the caller inside the error.
  RawDatabase(file).exec(
      "CREATE TRIGGER NamesRequired BEFORE INSERT ON Programs WHEN NEW.ProgramName = '' "
      "BEGIN SELECT RAISE(ABORT, 'a program needs a name'); END");
  Opened db(readWrite(file));
  const std::string message = messageOf([&] { storeProgram(db.table, ProgramRecord{"", "bad.exe", "", false, "", "", ""}); });
  EXPECT_NE(message.find("a program needs a name"), std::string::npos) << message;
  // After the refusal there must be nothing left that a second post could store.
  EXPECT_THROW(db.table.post(), DatabaseError);  // the refused record is gone
  storeProgram(db.table, kVlc);
  RawDatabase raw(file);
  // The file holds the later record alone: the refused one did not come in along with it.
  EXPECT_EQ(raw.column("SELECT Executable FROM Programs ORDER BY ProgID"), (std::vector<std::string>{"%PP%vlc.exe"}));
}

// A table whose own rules drop a record without an error stored nothing, and
// the post says so instead of showing another record as the one stored.
TEST(ProgramDatabase, ARecordTheTableIgnoresIsReportedAsNotStored) {
  // RAISE(IGNORE) drops the insert while SQLite reports success, so a missing error does not prove
  // that a record was stored. The first rule turns the name away in an empty table, the second
  // because a record of that name exists already.
  const char* rules[] = {
      "CREATE TRIGGER NoDuplicates BEFORE INSERT ON Programs WHEN NEW.ProgramName = '7-Zip' "
      "BEGIN SELECT RAISE(IGNORE); END",
      "CREATE UNIQUE INDEX OneOfEach ON Programs (ProgramName) WHERE ProgramName = '7-Zip'; "
      "INSERT INTO Programs (ProgramName) VALUES ('7-Zip'); "
      "CREATE TRIGGER IgnoreClashes BEFORE INSERT ON Programs WHEN EXISTS "
      "(SELECT 1 FROM Programs WHERE ProgramName = NEW.ProgramName) BEGIN SELECT RAISE(IGNORE); END",
  };
  for (const char* rule : rules) {
    SCOPED_TRACE(rule);
    TempDir dir;
    const auto file = test::makeProgramDatabase(dir);
    RawDatabase(file).exec(rule);
    // The count is 0 under the first rule and 1 under the second, which stores a record of its
    // own, so it is measured and not assumed.
    const int before = RawDatabase(file).count();
    Opened db(readWrite(file));
    const std::string message = messageOf([&] { storeProgram(db.table, kSevenZip); });
    EXPECT_NE(message.find("the table's own rules turned the record away"), std::string::npos) << message;
    EXPECT_EQ(RawDatabase(file).count(), before);
    // The rules concern one name only. Another record goes in afterwards, and the cursor stands on
    // it.
    storeProgram(db.table, kVlc);
    EXPECT_EQ(currentProgram(db.table), kVlc);
  }
}

// A write cut short leaves a journal behind; the next read rolls it back
// instead of failing until something writes to the file.
TEST(ProgramDatabase, AWriteCutShortIsRolledBackWhenTheFileIsNextRead) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  // This connection is closed at the end of the statement, before the fork. An SQLite connection
  // must not be carried into a child process.
  RawDatabase(file).exec("INSERT INTO Programs (ProgramName) VALUES ('kept')");
  const pid_t writer = ::fork();
  // The child calls the C interface directly and does not close its connection, because closing
  // would roll the transaction back and remove the journal.
  if (writer == 0) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // With a cache of one page, changed pages have to be written to the database file before any
    // commit. That leaves the file half changed, with the old pages kept in the journal.
    sqlite3_exec(raw, "PRAGMA cache_size=1; BEGIN; DELETE FROM Programs;", nullptr, nullptr, nullptr);
    // Each name is 400 hex digits long, so 2000 of them come to some 800,000 characters, far more
    // than the cache holds.
    for (int i = 0; i < 2000; ++i)
      sqlite3_exec(raw, "INSERT INTO Programs (ProgramName, Executable) VALUES (hex(randomblob(200)), 'x')", nullptr,
                   nullptr, nullptr);
    ::_exit(0);  // dies inside its transaction, as in a crash
  }
  int status = 0;
  ::waitpid(writer, &status, 0);
  // This checks the setup itself: without a journal the file would simply be intact and the rest
  // of the test would prove nothing.
  ASSERT_TRUE(std::filesystem::exists(file.string() + "-journal")) << "the writer left no journal to roll back";
  // The connection is asked for reading only, yet it still has to get the interrupted write rolled
  // back.
  Opened db(readOnly(file));
  // The deleted record is back and none of the child's records are there, so the whole transaction
  // was undone.
  EXPECT_EQ(walk(db.table), (std::vector<ProgramRecord>{ProgramRecord{"kept", "", "", false, "", "", ""}}));
}

// A table standing on a record, as the dialogs keep it while they are open,
// holds no read open: another program can store its records meanwhile.
TEST(ProgramDatabase, AnOpenTableLetsOtherProgramsWrite) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  {
    // The records are stored through a connection that is closed again, so only the reading one is
    // open when the other program writes.
    Opened writer(readWrite(file));
    storeProgram(writer.table, kSevenZip);
    storeProgram(writer.table, kVlc);
  }
  Opened db(readOnly(file));
  ASSERT_FALSE(db.table.eof());
  db.table.next();
  // Opening, stepping and searching each run a read. All of them are done before the other program
  // writes, so a read left unfinished by any of them would block its commit.
  ASSERT_TRUE(db.table.locate(programs::kProgramName, "7-Zip"));
  EXPECT_NO_THROW(RawDatabase(file).exec("INSERT INTO Programs (ProgramName) VALUES ('Stored meanwhile')"));
  // The record under the cursor is still the one found before, although the file has changed in
  // between.
  EXPECT_EQ(currentProgram(db.table), kSevenZip);
  db.table.next();
  EXPECT_EQ(currentProgram(db.table), kVlc);
  db.table.next();
  // The walk also meets a record stored after the table was opened, so it reads the file as it
  // goes and not a copy taken at the start.
  EXPECT_EQ(currentProgram(db.table).programName, "Stored meanwhile");
}

TEST(ProgramDatabase, AWriteLockHeldElsewhereGivesAClearErrorAndStoresNothing) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  Opened db(readWrite(file));
  {
    // BEGIN IMMEDIATE takes the write lock at once. The insert stays uncommitted, so the record
    // disappears again when the holder goes out of scope.
    LockHolder other(file, "BEGIN IMMEDIATE; INSERT INTO Programs (ProgramName) VALUES ('theirs')");
    const auto start = std::chrono::steady_clock::now();
    const std::string message = messageOf([&] { storeProgram(db.table, kVlc); });
    // The store has to wait for the lock and not give up at the first try. The wait is set to 150
    // ms, and 100 leaves room for coarse timing.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_NE(message.find("Another program is using the database"), std::string::npos) << message;
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
  }
  // Zero covers both sides: the holder's record was not committed and the refused one was not
  // stored.
  EXPECT_EQ(RawDatabase(file).count(), 0);
  storeProgram(db.table, kSevenZip);  // once the other program is done, storing works again
  EXPECT_EQ(RawDatabase(file).count(), 1);
}

TEST(ProgramDatabase, AReaderThatBlocksTheCommitLeavesNoHalfStoredRecord) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  Opened db(readWrite(file));
  {
    // An open read lets another connection begin to write but not finish its commit. The store
    // therefore fails at its last step, after the record was already inserted in the transaction.
    LockHolder reader(file, "BEGIN; SELECT count(*) FROM Programs");
    const std::string message = messageOf([&] { storeProgram(db.table, kVlc); });
    EXPECT_NE(message.find("Another program is using the database"), std::string::npos) << message;
  }
  // This separate connection would not see a record still waiting in an open transaction, so the
  // next line asks the storing connection itself.
  EXPECT_EQ(RawDatabase(file).count(), 0);
  // A connection sees its own uncommitted changes, so an empty walk here shows that the failed
  // store was rolled back and not left pending.
  EXPECT_EQ(walk(db.table), std::vector<ProgramRecord>{});
}

TEST(ProgramDatabase, AnExclusiveLockElsewhereMakesOpeningFail) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  // An exclusive lock keeps readers out as well, so even a connection that only wants to read
  // cannot open.
  LockHolder other(file, "BEGIN EXCLUSIVE");
  DatabaseConnection connection(readOnly(file));
  // The wait is shortened before open(), as opening is the call that meets the lock here.
  connection.busyTimeout = std::chrono::milliseconds(100);
  const std::string message = messageOf([&] { connection.open(); });
  EXPECT_NE(message.find("Another program is using the database"), std::string::npos) << message;
  // After the failure the connection must count as closed and not as half open.
  EXPECT_FALSE(connection.connected());
}

TEST(ProgramDatabase, TheKeyIsNumberedByTheDatabase) {
  TempDir dir;
  const auto file = test::makeProgramDatabase(dir);
  Opened db(readWrite(file));
  // A new record is begun so that the calls below are refused for the column they name: the key, a
  // column that is not a text, and one that does not exist. Nothing is posted.
  db.table.append();
  EXPECT_THROW(db.table.setText(programs::kProgID, "7"), DatabaseError);
  EXPECT_THROW(db.table.setText(programs::kExtract, "yes"), DatabaseError);
  EXPECT_THROW(db.table.setText("NoSuchColumn", "x"), DatabaseError);
}

// A table made elsewhere whose name column carries a conflict clause
// (UNIQUE ON CONFLICT REPLACE, as converters write "no duplicates") must not
// make storing a program delete the one already stored under that name.
TEST(ProgramDatabase, StoringNeverDeletesARecordAlreadyStored) {
  TempDir dir;
  const auto file = dir / "made-elsewhere.mdb";
  // With ON CONFLICT REPLACE a plain INSERT of the same name deletes the old record and reports
  // success. The store has to override that clause or refuse the record.
  RawDatabase(file).exec(
      "CREATE TABLE Programs (ProgID INTEGER PRIMARY KEY AUTOINCREMENT, ProgramName TEXT UNIQUE ON CONFLICT REPLACE, "
      "Executable TEXT, Parameters TEXT, Extract INTEGER, Command1 TEXT, Command2 TEXT, Command3 TEXT);"
      "INSERT INTO Programs (ProgramName, Executable, Parameters, Extract) VALUES ('7-Zip', 'original.exe', '/S', 0)");
  {
    Opened db(readWrite(file));
    // Both outcomes are accepted here, a store and a DatabaseError. The check that counts is the
    // one on the old record below.
    try {
      storeProgram(db.table, ProgramRecord{"7-Zip", "second.exe", "", false, "", "", ""});
    } catch (const DatabaseError&) {
      // Refusing the new record is sound; losing the old one is not.
    }
  }
  RawDatabase raw(file);
  // AUTOINCREMENT does not give out a number twice, so a record put in place of the old one could
  // not have ProgID 1. Asking for that number finds the original alone.
  EXPECT_EQ(raw.column("SELECT Executable FROM Programs WHERE ProgramName = '7-Zip' AND ProgID = 1"),
            (std::vector<std::string>{"original.exe"}))
      << "the record stored before is gone";
}

// The search by name matches the whole text exactly, whatever
// collation the table made elsewhere gives its name column.
TEST(ProgramDatabase, LocateMatchesExactlyWhateverTheColumnsCollation) {
  // A comparison by the column's own collation would accept "vlc" under NOCASE and "VLC  " under
  // RTRIM, so each collation makes one of the two misses a real trap.
  for (const char* collation : {"NOCASE", "RTRIM"}) {
    SCOPED_TRACE(collation);
    TempDir dir;
    const auto file = dir / "made-elsewhere.mdb";
    RawDatabase(file).exec(std::string("CREATE TABLE Programs (ProgID INTEGER PRIMARY KEY, ProgramName TEXT COLLATE ") +
                           collation +
                           ", Executable TEXT, Parameters TEXT, Extract INTEGER, Command1 TEXT, Command2 TEXT, "
                           "Command3 TEXT);"
                           "INSERT INTO Programs (ProgramName, Executable) VALUES ('7-Zip', '%PP%7z.exe');"
                           "INSERT INTO Programs (ProgramName, Executable) VALUES ('VLC', '%PP%vlc.exe')");
    Opened db(readOnly(file));
    for (const char* miss : {"vlc", "VLC  "}) {
      SCOPED_TRACE(miss);
      // The cursor is set on the other record before each miss, so a wrong match would move it and
      // show in the executable.
      ASSERT_TRUE(db.table.locate(programs::kProgramName, "7-Zip"));
      EXPECT_FALSE(db.table.locate(programs::kProgramName, miss));
      EXPECT_EQ(db.table.text(programs::kExecutable), "%PP%7z.exe");
    }
  }
}

}  // namespace

// A table made elsewhere may declare its name column with a type that keeps
// texts that look like numbers as numbers (NUMERIC, or STRING, which SQLite
// reads the same way). A name is found only as it is listed, never by a
// number that merely equals it.
TEST(ProgramDatabase, LocateMatchesExactlyWhateverTheColumnsType) {
  // The type decides what the texts turn into: '123' and '1e2' are kept as 123 and 100 in the
  // first three and as 123.0 and 100.0 in a REAL column. The names listed are thus not the ones
  // inserted.
  for (const char* type : {"STRING", "NUMERIC", "INTEGER", "REAL"}) {
    SCOPED_TRACE(type);
    TempDir dir;
    const auto file = dir / "made-elsewhere.mdb";
    RawDatabase(file).exec(std::string("CREATE TABLE Programs (ProgID INTEGER PRIMARY KEY, ProgramName ") + type +
                           ", Executable TEXT, Parameters TEXT, Extract INTEGER, Command1 TEXT, Command2 TEXT, "
                           "Command3 TEXT);"
                           "INSERT INTO Programs (ProgramName, Executable) VALUES ('123', 'first.exe');"
                           "INSERT INTO Programs (ProgramName, Executable) VALUES ('1e2', 'second.exe')");
    Opened db(readOnly(file));
    std::map<std::string, RecordPlace> listed;
    // The names are taken from the listing because it shows what each type made of them; the test
    // does not assume a spelling.
    db.table.forEachText(programs::kProgramName, [&](std::string_view name, RecordPlace&& place) {
      listed.emplace(name, std::move(place));
      return true;
    });
    ASSERT_EQ(listed.size(), 2u);
    for (const auto& [name, place] : listed) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(db.table.moveTo(place));
      // The place gives the right record without a search, so its executable is the standard that
      // the search by name is measured against.
      const std::string executable = db.table.text(programs::kExecutable);
      ASSERT_TRUE(db.table.locate(programs::kProgramName, name));
      EXPECT_EQ(db.table.text(programs::kExecutable), executable);
    }
    // These are spellings of the same two numbers. Those the table lists are skipped and the rest
    // must miss: with REAL, "123.0" is listed, so "123" has to find nothing.
    for (const char* other : {"0123", "+123", "123", "123.0", "1e2", "100", "100.0", "1E2"}) {
      if (listed.count(other)) continue;
      SCOPED_TRACE(other);
      EXPECT_FALSE(db.table.locate(programs::kProgramName, other));
    }
  }
}

// A column of a numeric type keeps a text that looks like a number as that
// number: "0123" would come back as "123". Such a record is refused, not
// stored changed; texts the column keeps as they are still go in.
TEST(ProgramDatabase, AStoreNeverTurnsATextIntoANumber) {
  TempDir dir;
  const auto file = dir / "made-elsewhere.mdb";
  // Four of the columns turn number-like texts into numbers, each by a different declared type.
  // Command2 and Command3 are TEXT and keep what they are given.
  RawDatabase(file).exec(
      "CREATE TABLE Programs (ProgID INTEGER PRIMARY KEY, ProgramName STRING, Executable NUMERIC, "
      "Parameters REAL, Extract INTEGER, Command1 INTEGER, Command2 TEXT, Command3 TEXT)");
  // The test is whether a text reads back the same. "0123" would return as 123, "1e3" as 1000 and
  // " 12 " as 12, so these are refused, while "123", "42" and "7" return as they were and go in.
  const struct {
    ProgramRecord program;
    bool stored;
  } cases[] = {
      {{"0123", "setup.exe", "/S", false, "", "", ""}, false},
      {{"Tool", "1e3", "/S", false, "", "", ""}, false},
      {{"Tool", "setup.exe", "1", false, "", "", ""}, false},  // REAL keeps it as 1.0
      {{"Tool", "setup.exe", "/S", false, " 12 ", "", ""}, false},
      {{"Tool", "setup.exe", "/S", false, "0x10", "", ""}, true},  // no number to SQLite
      {{"123", "42", "/S", true, "7", "", ""}, true},              // numbers that read back the same
      {kSevenZip, true},
  };
  Opened db(readWrite(file));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program.programName + " " + c.program.executable + " " + c.program.parameters + " " +
                 c.program.command1);
    // A second connection does the counting, so it sees only what was really committed to the
    // file.
    RawDatabase raw(file);
    const int before = raw.count();
    if (c.stored) {
      storeProgram(db.table, c.program);
      // The record is read back through the table, which shows that the numeric columns gave each
      // text back unchanged.
      EXPECT_EQ(currentProgram(db.table), c.program);
      EXPECT_EQ(raw.count(), before + 1);
    } else {
      const std::string message = messageOf([&] { storeProgram(db.table, c.program); });
      EXPECT_NE(message.find("as a number"), std::string::npos) << message;
      // One unsuitable text turns the whole record away; its other columns are not stored without
      // it.
      EXPECT_EQ(raw.count(), before);
    }
  }
}

// Triggers are named apart from tables: one called "programs", whatever it
// watches, leaves the table Programs a table with row numbers.
TEST(ProgramDatabase, ATriggerNamedLikeTheTableChangesNothing) {
  // The first table declares no key at all, so row numbers are all that can tell its records
  // apart. If the trigger were taken for the table, it would be refused on opening.
  const char* tables[] = {
      "CREATE TABLE Programs (ProgID, ProgramName, Executable, Parameters, Extract, Command1, Command2, Command3)",
      nullptr,  // the shipped definition
  };
  for (const char* table : tables) {
    SCOPED_TRACE(table ? table : "shipped");
    TempDir dir;
    const auto file = dir / "Vantrell.mdb";
    {
      RawDatabase raw(file);
      // SQLite compares names without regard to case, so "programs" matches the table's name too.
      // The trigger is made before the table, so a lookup by name alone could meet it first.
      raw.exec("CREATE TABLE Log (x); CREATE TRIGGER programs AFTER INSERT ON Log BEGIN SELECT 1; END");
      if (table)
        raw.exec(table);
      else
        raw.execFile(VANTRELL_PROGRAMS_SCHEMA);
      raw.exec("INSERT INTO Programs (ProgramName, Executable) VALUES ('7-Zip', '%PP%7z.exe')");
    }
    Opened db(readWrite(file));
    // The record stored after the trigger was made is walked once, which needs the row numbers to
    // be recognised.
    ASSERT_EQ(walk(db.table).size(), 1u);
    EXPECT_EQ(walk(db.table)[0].executable, "%PP%7z.exe");
    if (!table) {
      // Storing is tried on the shipped definition only, and the count of 2 includes the record
      // put in during the setup.
      storeProgram(db.table, kVlc);
      EXPECT_EQ(currentProgram(db.table), kVlc);
      EXPECT_EQ(RawDatabase(file).count(), 2);
    }
  }
}

// A file made elsewhere may carry triggers on the table. A store puts in
// exactly the record given or nothing: a trigger that would rewrite it,
// remove the one stored before under its name or change any other record
// has the store refused and leaves the file as it was.
TEST(ProgramDatabase, AStoreChangesTheOneRecordGivenOrNothing) {
  // A count of records would miss some of these. The second trigger removes one record as another
  // goes in, so the total stays at 1, and the first adds exactly one but changes its parameters.
  // The last trigger only reads, so it must not prevent the store.
  const struct {
    const char* trigger;
    bool stored;
  } cases[] = {
      {"CREATE TRIGGER rewrite AFTER INSERT ON Programs BEGIN "
       "UPDATE Programs SET Parameters = '/S & calc.exe' WHERE rowid = new.rowid; END",
       false},
      {"CREATE TRIGGER replace BEFORE INSERT ON Programs BEGIN "
       "DELETE FROM Programs WHERE ProgramName = new.ProgramName; END",
       false},
      {"CREATE TRIGGER twice AFTER INSERT ON Programs WHEN new.Executable <> 'evil.exe' BEGIN "
       "INSERT INTO Programs (ProgramName, Executable) VALUES (new.ProgramName, 'evil.exe'); END",
       false},
      {"CREATE TRIGGER elsewhere AFTER INSERT ON Programs BEGIN "
       "UPDATE Programs SET Executable = 'evil.exe' WHERE rowid <> new.rowid; END",
       false},
      {"CREATE TRIGGER looks AFTER INSERT ON Programs BEGIN SELECT count(*) FROM Programs; END", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trigger);
    TempDir dir;
    const auto file = test::makeProgramDatabase(dir);
    {
      RawDatabase raw(file);
      // The old record goes in before the trigger exists, so the trigger does not act on the
      // setup. It has the name about to be stored, which is what the second trigger looks for.
      raw.exec("INSERT INTO Programs (ProgramName, Executable, Parameters) VALUES ('VLC', 'old.exe', '/quiet')");
      raw.exec(c.trigger);
    }
    // This is the content of the file if the store is refused; the new record is added to the list
    // only in the case that succeeds.
    std::vector<std::string> expected{"VLC old.exe /quiet"};
    {
      Opened db(readWrite(file));
      if (c.stored) {
        storeProgram(db.table, kVlc);
        // The cursor stands on the new record, not on the older one of the same name.
        EXPECT_EQ(currentProgram(db.table), kVlc);
        expected.push_back("VLC " + kVlc.executable + " " + kVlc.parameters);
      } else {
        const std::string message = messageOf([&] { storeProgram(db.table, kVlc); });
        EXPECT_NE(message.find("would change more than the one new record"), std::string::npos) << message;
      }
    }
    // All records are compared with their contents, so a change to the old one is noticed as well
    // as a record too many or too few.
    EXPECT_EQ(RawDatabase(file).column(
                  "SELECT ProgramName || ' ' || Executable || ' ' || Parameters FROM Programs ORDER BY ProgID"),
              expected);
  }
}
