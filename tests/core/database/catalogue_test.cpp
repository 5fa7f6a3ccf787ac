// The catalogue we ship: its own rules, and the built file that holds it.
#include <gtest/gtest.h>

#include <regex>

#include "core/database/characters.h"
#include "core/database/programs_table.h"
#include "tests/common/program_database.h"

namespace {

using vantrell::test::RawDatabase;
using vantrell::test::TempDir;

// One catalogue row, with its values as the text SQLite returns for them. The order of the fields
// matters, since catalogue() fills them by position.
struct Entry {
  std::string name, installer, executable, parameters, extract, command1, command2, command3;
};

// Reads the rows from temp.Catalogue, which exists only in the connection that ran the catalogue
// script, so db must be that same object. Each column comes from a query of its own; ordering them
// by rowid is what makes index i mean the same row in all eight lists.
std::vector<Entry> catalogue(RawDatabase& db) {
  std::vector<Entry> entries;
  const auto column = [&](const char* name) {
    return db.column(std::string("SELECT ") + name + " FROM temp.Catalogue ORDER BY rowid");
  };
  const auto names = column("ProgramName"), installers = column("Installer"), executables = column("Executable"),
             parameters = column("Parameters"), extracts = column("Extract"), c1 = column("Command1"),
             c2 = column("Command2"), c3 = column("Command3");
  for (std::size_t i = 0; i < names.size(); ++i)
    entries.push_back({names[i], installers[i], executables[i], parameters[i], extracts[i], c1[i], c2[i], c3[i]});
  return entries;
}

// Finds the smallest n whose first n characters are the whole text, so lengths are counted by the
// same rule that firstCharacters cuts by. Empty text gives 0 without a step.
std::size_t characters(const std::string& text) {
  std::size_t n = 0;
  while (vantrell::firstCharacters(text, n).size() < text.size()) ++n;
  return n;
}

// What each kind of installer needs to run without questions.
const std::map<std::string, std::regex> kSilentSwitches = {
    {"Inno Setup", std::regex(R"((^| )/(VERY)?SILENT( |$))", std::regex::icase)},
    {"NSIS", std::regex(R"((^| )/S( |$))")},
    {"MSI", std::regex(R"(^/i \S+\.msi .*/(qn|quiet|passive)( |$))", std::regex::icase)},
    {"InstallShield", std::regex(R"((^| )[-/]s( |$))", std::regex::icase)},
    {"WiX bundle", std::regex(R"((^| )/(quiet|q|passive)( |$))", std::regex::icase)},
    {"Squirrel", std::regex(R"((^| )(-s|--silent)( |$))")},
    {"Vendor", std::regex(R"(\S)")},
};

TEST(Catalogue, FollowsItsOwnRules) {
  TempDir dir;
  RawDatabase db(dir / "Vantrell.mdb");
  db.execFile(VANTRELL_PROGRAMS_SCHEMA);
  db.execFile(VANTRELL_CATALOGUE);
  const auto entries = catalogue(db);
  EXPECT_GE(entries.size(), 60u);
  EXPECT_EQ(db.count(), static_cast<int>(entries.size()));
  // SQLite's lower() folds ASCII letters, so two names that differ only in the case of such
  // letters count as one and fail here.
  EXPECT_EQ(db.value("SELECT count(DISTINCT lower(ProgramName)) FROM Programs"), std::to_string(entries.size()))
      << "names must be unique";

  for (const auto& e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_FALSE(e.name.empty());
    EXPECT_FALSE(e.executable.empty());
    // The catalogue enters the table through plain SQL and not through storeProgram, which cuts
    // texts to their width, so the limits have to be checked here.
    EXPECT_LE(characters(e.executable), 50u);
    for (const auto* text : {&e.name, &e.parameters, &e.command1, &e.command2, &e.command3})
      EXPECT_LE(characters(*text), 255u);
    // This has to stop the test: at() below throws for a kind of installer that is not in the map.
    ASSERT_TRUE(kSilentSwitches.count(e.installer)) << e.installer;
    EXPECT_TRUE(std::regex_search(e.parameters, kSilentSwitches.at(e.installer)))
        << e.installer << " needs its silent switch: " << e.parameters;
    // The rule holds both ways: an MSI entry must run msiexec, and no other kind may.
    EXPECT_EQ(e.installer == "MSI", e.executable == "msiexec");
    // Extra commands fill up from the first, and none starts with a blank,
    // which would give its row an empty program file.
    EXPECT_FALSE(e.command1.empty() && !e.command2.empty());
    // Together with the check above this rules out gaps: with the first and third command set and
    // the second empty, the first check passes and this one fails.
    EXPECT_FALSE(e.command2.empty() && !e.command3.empty());
    for (const auto* command : {&e.command1, &e.command2, &e.command3}) {
      EXPECT_TRUE(command->empty() || command->front() != ' ');
      EXPECT_EQ(command->find('"'), std::string::npos) << "a quote would end the REG ADD data: " << *command;
    }
    // A quote inside parameters must be written \" for the REG ADD line.
    EXPECT_FALSE(std::regex_search(e.parameters, std::regex(R"re((^|[^\\])")re"))) << e.parameters;
  }
}

TEST(Catalogue, TheBuiltDatabaseHoldsTheCatalogueAndNothingElse) {
  TempDir dir;
  RawDatabase source(dir / "source.mdb");
  source.execFile(VANTRELL_PROGRAMS_SCHEMA);
  source.execFile(VANTRELL_CATALOGUE);
  RawDatabase built(std::filesystem::path(VANTRELL_PROGRAM_DIR) / "Vantrell.mdb");
  // Programs stored later by someone using build/bin/ follow the catalogue.
  const auto catalogue = source.column(
      "SELECT ProgramName || '|' || Executable || '|' || Parameters || '|' || Extract || '|' || "
      "Command1 || '|' || Command2 || '|' || Command3 FROM Programs ORDER BY ProgID");
  auto shipped = built.column(
      "SELECT ProgramName || '|' || Executable || '|' || Parameters || '|' || Extract || '|' || "
      "Command1 || '|' || Command2 || '|' || Command3 FROM Programs ORDER BY ProgID");
  // Only the leading rows are compared, as the built file may hold more. If it holds fewer, min()
  // keeps its own length and the comparison fails.
  shipped.resize(std::min(shipped.size(), catalogue.size()));
  EXPECT_EQ(shipped, catalogue);
  EXPECT_EQ(built.column("SELECT name FROM sqlite_schema WHERE type IN ('table', 'index') AND name NOT LIKE "
                         "'sqlite_%' ORDER BY name"),
            (std::vector<std::string>{"Programs", "ProgramsByName"}));
}

}  // namespace
