#pragma once
// A program database of 100,000 programs for the benchmarks, with names in no
// particular order and some of them repeated.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/program_database.h"

namespace vantrell::bench {

inline constexpr int kCataloguePrograms = 100'000;

inline std::string catalogueName(int i) {
  // A multiplicative step scatters the names; every 97th repeats its neighbour.
  const int base = i % 97 == 0 && i > 0 ? i - 1 : i;
  const int n = base * 7919 % kCataloguePrograms;
  return "Program " + std::to_string(n) + (n % 3 == 0 ? " Setup" : " Installer");
}

inline std::filesystem::path makeCatalogue(const test::TempDir& dir) {
  const auto file = test::makeProgramDatabase(dir);
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO Programs (ProgramName, Executable, Parameters, Extract, Command1, Command2, Command3) "
      "VALUES (?1, ?2, '/VERYSILENT /SUPPRESSMSGBOXES /NORESTART', 0, 'regedit /s %PP%x.reg', '', '')",
      -1, &insert, nullptr);
  for (int i = 0; i < kCataloguePrograms; ++i) {
    const std::string name = catalogueName(i);
    const std::string executable = "%PP%setup" + std::to_string(i) + ".exe";
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, executable.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return file;
}

// What any program must do to list the names: one bare query, each name copied out.
inline std::vector<std::string> bareNames(sqlite3* db) {
  std::vector<std::string> names;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT ProgramName FROM Programs", -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW)
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
  sqlite3_finalize(statement);
  return names;
}

// What any program must do to list the names with the records they stand
// for: the same query with each record's row number.
inline std::vector<std::pair<std::string, std::int64_t>> bareNamesWithRowNumbers(sqlite3* db) {
  std::vector<std::pair<std::string, std::int64_t>> names;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT ProgramName, rowid FROM Programs", -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW)
    names.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                   static_cast<std::size_t>(sqlite3_column_bytes(statement, 0))),
                       sqlite3_column_int64(statement, 1));
  sqlite3_finalize(statement);
  return names;
}

}  // namespace vantrell::bench
