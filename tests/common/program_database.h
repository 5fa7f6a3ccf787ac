#pragma once
// Real SQLite files for the database tests: made from the shipped table
// definition, filled and inspected through a connection of their own, and
// locked by another process when a test needs the database held elsewhere.

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"

namespace vantrell::test {

// A connection of the test's own, beside the one under test.
class RawDatabase {
 public:
  explicit RawDatabase(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + file.string());
  }
  ~RawDatabase() { sqlite3_close_v2(db_); }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(message + " in: " + sql.substr(0, 200));
    }
  }
  void execFile(const std::filesystem::path& file) { exec(readFile(file)); }

  // The first column of every row of a query, as text ("NULL" for no value).
  std::vector<std::string> column(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
    std::vector<std::string> values;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      values.push_back(text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0))) : "NULL");
    }
    sqlite3_finalize(statement);
    return values;
  }
  std::string value(const std::string& sql) {
    const auto values = column(sql);
    return values.empty() ? std::string() : values.front();
  }
  int count() { return std::stoi(value("SELECT count(*) FROM Programs")); }

 private:
  sqlite3* db_ = nullptr;
};

// An empty program database made from the shipped table definition.
inline std::filesystem::path makeProgramDatabase(const TempDir& dir, const std::string& name = "Vantrell.mdb") {
  const std::filesystem::path file = dir / name;
  RawDatabase(file).execFile(VANTRELL_PROGRAMS_SCHEMA);
  return file;
}

// Another process that opens the file and runs `sql` (a transaction it keeps
// open) until the holder is destroyed, then rolls back and exits.
class LockHolder {
 public:
  LockHolder(const std::filesystem::path& file, const std::string& sql) {
    int ready[2], finish[2];
    if (::pipe(ready) != 0 || ::pipe(finish) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(finish[1]);
      sqlite3* db = nullptr;
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
      const char ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? '1' : '0';
      (void)!::write(ready[1], &ok, 1);
      char done;
      (void)!::read(finish[0], &done, 1);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(finish[0]);
    finish_ = finish[1];
    char ok = '0';
    if (::read(ready[0], &ok, 1) != 1 || ok != '1') throw std::runtime_error("the lock holder could not run " + sql);
    ::close(ready[0]);
  }
  ~LockHolder() { release(); }
  void release() {
    if (pid_ <= 0) return;
    ::close(finish_);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  int finish_ = -1;
};

}  // namespace vantrell::test
