/*
 * Checks the reading of connection strings into a file and an access mode, and the building of
 * such strings for the program database. The parser is tried on accepted and refused texts first;
 * then strings from the builder are fed back to it, so both must agree on quoting.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/database/connection_string.h"

namespace {

using vantrell::AccessMode;
using vantrell::parseConnectionString;
using vantrell::programDatabaseConnectionString;

// Keywords and modes match in any case, and blanks around unquoted values are dropped. Without a
// Mode, or with one that only speaks of sharing, the access is ReadWrite; Read without Write gives
// Read. Inside a quoted value a semicolon is plain text and a doubled quote stands for one.
TEST(ConnectionString, ReadsFileAndMode) {
  const struct {
    const char* text;
    const char* file;
    AccessMode mode;
  } cases[] = {
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/v/Vantrell.mdb;Mode=Read;Persist Security Info=False",
       "/opt/v/Vantrell.mdb", AccessMode::Read},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/v/Vantrell.mdb;Mode=ReadWrite;Persist Security Info=False",
       "/opt/v/Vantrell.mdb", AccessMode::ReadWrite},
      {"data source = /a b/x.mdb ; MODE = read", "/a b/x.mdb", AccessMode::Read},
      {"Data Source=x.mdb", "x.mdb", AccessMode::ReadWrite},
      {"Data Source=x.mdb;Mode=Share Deny None", "x.mdb", AccessMode::ReadWrite},
      {"Data Source=x.mdb;Mode=Read|Share Deny Write", "x.mdb", AccessMode::Read},
      {"Data Source=x.mdb;Mode=Read|Write", "x.mdb", AccessMode::ReadWrite},
      {"Data Source=\"/a;b/it\"\"s.mdb\";Mode=Read", "/a;b/it\"s.mdb", AccessMode::Read},
      {"Data Source='/c/o''k.mdb'  ;Mode=Read;", "/c/o'k.mdb", AccessMode::Read},
      {";;Data Source=y.mdb;;", "y.mdb", AccessMode::ReadWrite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parseConnectionString(c.text);
    EXPECT_EQ(parsed.dataSource, c.file);
    EXPECT_EQ(parsed.mode, c.mode);
  }
}

// In turn: no file, an empty file name, an unclosed quote, an unknown mode, text after the closing
// quote, and a keyword without a value.
TEST(ConnectionString, RefusesWhatCannotNameAFile) {
  for (const char* text : {"Provider=Microsoft.Jet.OLEDB.4.0", "Data Source=;Mode=Read", "Data Source=\"x.mdb",
                           "Data Source=x.mdb;Mode=Readable", "Data Source=\"x\" y;Mode=Read", "Data Source"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parseConnectionString(text), std::invalid_argument);
  }
}

TEST(ConnectionString, TheProgramDatabaseStringNamesItsFileExactly) {
  EXPECT_EQ(programDatabaseConnectionString("/opt/v/Vantrell.mdb", AccessMode::Read),
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/v/Vantrell.mdb;Mode=Read;Persist Security Info=False");
  // Each path holds something that would be split off or trimmed if written bare. The last one
  // contains a Mode setting of its own, which must not override the mode asked for.
  for (const char* file : {"/opt/v/Vantrell.mdb", "/a;b/Vantrell.mdb", "/it's \"here\"/x.mdb", " /lead/x.mdb",
                           "/trail/x.mdb ", "/mode=Read;/x.mdb"}) {
    SCOPED_TRACE(file);
    for (const AccessMode mode : {AccessMode::Read, AccessMode::ReadWrite}) {
      const auto parsed = parseConnectionString(programDatabaseConnectionString(file, mode));
      EXPECT_EQ(parsed.dataSource, file);
      EXPECT_EQ(parsed.mode, mode);
    }
  }
}

}  // namespace
