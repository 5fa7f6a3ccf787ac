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

// Far beyond any text of a program's record; a file made elsewhere may have
// a column computed to a gigabyte for every row read.
constexpr int kLongestValue = 16 * 1024 * 1024;

void configure(sqlite3* db, std::chrono::milliseconds busyTimeout, StatementTimeLimit& timeLimit,
               std::chrono::milliseconds statementTimeout) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kLongestValue);
  // A double-quoted name that is no column must be an error, not a text.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));
  timeLimit.watch(db, statementTimeout);
}

// Opens the file once for writing, which rolls back the journal a cut-short
// write left behind; true when that worked.
bool rolledBackInterruptedWrite(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  bool done = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  done = done && sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close_v2(db);
  return done;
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
    throw DatabaseError(res::kInvalidConnectionString, {error.what()});
  }
  file_ = parsed.dataSource;
  mode_ = parsed.mode;
  // Opening a pipe or a device would wait for a writer or read without end.
  std::error_code noStatus;
  const auto status = std::filesystem::status(file_, noStatus);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw DatabaseError(res::kCannotOpenDatabase, {file_.string(), LoadResString(res::kNoRegularFile)});
  if (isAccessFile(file_)) throw DatabaseError(res::kDatabaseIsAccessFile, {file_.string()});
  // SQLite may take a name starting with "file:" for a URI with options
  // (another file, no locking); a full path is always a plain file name.
  const std::filesystem::path path = std::filesystem::absolute(file_);

  // Without SQLITE_OPEN_CREATE a missing file stays missing.
  const int flags = (mode_ == AccessMode::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    const int systemError = db_ ? sqlite3_system_errno(db_) : 0;
    std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    if (systemError) reason += std::string(" (") + std::strerror(systemError) + ")";
    close();
    throw DatabaseError(res::kCannotOpenDatabase, {file_.string(), reason});
  }
  configure(db_, busyTimeout, statementTimeLimit_, statementTimeout);
  if (mode_ == AccessMode::ReadWrite && sqlite3_db_readonly(db_, "main") == 1) {
    close();
    throw DatabaseError(res::kDatabaseWriteProtected, {file_.string()});
  }
  int read = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  // A write cut short (a crash, a power cut) leaves a journal that only a
  // connection that may write can roll back; until then every reader fails.
  if (read == SQLITE_READONLY_ROLLBACK && rolledBackInterruptedWrite(path)) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) == SQLITE_OK) {
      configure(db_, busyTimeout, statementTimeLimit_, statementTimeout);
      read = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    }
  }
  if (read != SQLITE_OK) {
    try {
      fail(res::kCannotOpenDatabase, {}, read);
    } catch (...) {
      close();
      throw;
    }
  }
}

void DatabaseConnection::close() {
  // The _v2 form lets statements a table still holds be finalised later.
  if (db_) {
    StatementTimeLimit::stopWatching(db_);
    sqlite3_close_v2(db_);
  }
  db_ = nullptr;
}

void DatabaseConnection::fail(const ResourceString& doing, std::vector<std::string> subjects, int code) const {
  std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  const int primary = code & 0xFF;
  // Raised and shown within one command, so the note is in the language shown.
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) reason += ". " + LoadResString(res::kDatabaseInUse);
  // SQLite's own word ("interrupted") would not say that it was the file.
  if (primary == SQLITE_INTERRUPT) reason = LoadResString(res::kStatementTookTooLong);
  subjects.push_back(file_.string());
  subjects.push_back(std::move(reason));
  throw DatabaseError(doing, std::move(subjects));
}

}  // namespace vantrell
