#include "core/database/database_connection.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <fstream>

namespace vantrell {
namespace {

// An Access (Jet or ACE) file carries its engine's name at byte 4.
bool isAccessFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<char, 19> head{};
  if (!in.read(head.data(), head.size())) return false;
  const std::string_view engine(head.data() + 4, 15);
  return engine == "Standard Jet DB" || engine == "Standard ACE DB";
}

}  // namespace

DatabaseConnection::DatabaseConnection(std::string connectionString) : connectionString_(std::move(connectionString)) {}

DatabaseConnection::~DatabaseConnection() { close(); }

void DatabaseConnection::open() {
  close();
  ConnectionString parsed;
  try {
    parsed = parseConnectionString(connectionString_);
  } catch (const std::invalid_argument& error) {
    throw DatabaseError(error.what());
  }
  file_ = parsed.dataSource;
  mode_ = parsed.mode;
  if (isAccessFile(file_))
    throw DatabaseError(file_.string() +
                        " is a Microsoft Access database. Access files are not read; the program database must be an "
                        "SQLite file.");

  // Without SQLITE_OPEN_CREATE a missing file stays missing.
  const int flags = (mode_ == AccessMode::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
  const int code = sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    const int systemError = db_ ? sqlite3_system_errno(db_) : 0;
    std::string message = "Cannot open the program database " + file_.string() + ": " +
                          (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
    if (systemError) message += std::string(" (") + std::strerror(systemError) + ")";
    close();
    throw DatabaseError(message);
  }
  sqlite3_extended_result_codes(db_, 1);
  // A double-quoted name that is no column must be an error, not a text.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
  if (mode_ == AccessMode::ReadWrite && sqlite3_db_readonly(db_, "main") == 1) {
    close();
    throw DatabaseError("Cannot open the program database " + file_.string() +
                        " for writing: the file is write-protected.");
  }
  const int read = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  if (read != SQLITE_OK) {
    try {
      fail("Cannot open the program database", read);
    } catch (...) {
      close();
      throw;
    }
  }
}

void DatabaseConnection::close() {
  // The _v2 form lets statements a table still holds be finalised later.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void DatabaseConnection::fail(std::string_view doing, int code) const {
  std::string message =
      std::string(doing) + " " + file_.string() + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
  const int primary = code & 0xFF;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    message += ". Another program is using the database; try again when it has finished.";
  throw DatabaseError(message);
}

}  // namespace vantrell
