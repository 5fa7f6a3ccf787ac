#pragma once
// A connection to the program database: an SQLite file named by a connection
// string, opened for reading or for writing and never created when missing.

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/connection_string.h"
#include "core/database/statement_time_limit.h"
#include "core/localisation/message.h"

struct sqlite3;

namespace vantrell {

// A failure of the database, with the database's own message as an argument.
class DatabaseError : public Message {
 public:
  using Message::Message;
};

class DatabaseConnection {
 public:
  explicit DatabaseConnection(std::string connectionString = {});
  ~DatabaseConnection();
  DatabaseConnection(const DatabaseConnection&) = delete;
  DatabaseConnection& operator=(const DatabaseConnection&) = delete;

  void setConnectionString(std::string text) { connectionString_ = std::move(text); }
  const std::string& connectionString() const { return connectionString_; }

  // Reads the file's header at once, so a missing, foreign or locked file
  // fails here rather than at the first record. Raises DatabaseError.
  void open();
  void close();
  bool connected() const { return db_ != nullptr; }

  const std::filesystem::path& file() const { return file_; }
  AccessMode mode() const { return mode_; }
  sqlite3* handle() const { return db_; }

  // Raises DatabaseError with `doing`, whose arguments are `subjects`, the
  // file and the database's message for `code`; a lock held elsewhere is said
  // in plain words.
  [[noreturn]] void fail(const ResourceString& doing, std::vector<std::string> subjects, int code) const;

  // How long a statement waits for another program's lock before failing.
  std::chrono::milliseconds busyTimeout{2000};
  // How long SQLite may work on one statement (a list of names, a search,
  // a record stored) before it is stopped with an error. A real database
  // lists 100,000 programs in milliseconds; only a file whose own rules
  // compute for seconds a row or without end comes near this. It is well
  // above busyTimeout, since waiting for a lock counts as the statement's
  // time.
  std::chrono::milliseconds statementTimeout{10000};

 private:
  std::string connectionString_;
  std::filesystem::path file_;
  AccessMode mode_ = AccessMode::Read;
  sqlite3* db_ = nullptr;
  StatementTimeLimit statementTimeLimit_;
};

}  // namespace vantrell
