#pragma once
// One table of an open connection, walked like a cursor: first, next, end;
// a column read as text or yes/no; the first record whose column equals a
// text; and a new record started, filled and stored. Values always travel
// as bound parameters; only the fixed names of the definition enter the SQL.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/database_connection.h"

struct sqlite3_stmt;
struct sqlite3_value;

namespace vantrell {

enum class ColumnKind { AutoNumber, Text, YesNo };

struct ColumnDefinition {
  std::string_view name;
  ColumnKind kind;
  std::size_t width = 0;  // characters, for text columns
};

// The first column must be the auto-numbered key; it orders the records.
// A table made elsewhere may hold keys that are no numbers: it is walked in
// the order its rows are stored (or by key where it has no row numbers).
struct TableDefinition {
  std::string_view name;
  std::span<const ColumnDefinition> columns;
};

// Where one record stands in the walk: its row number, or its key in a table
// without row numbers. Records holding the same values stand in different
// places, so a place names one record for as long as the table is open.
class RecordPlace {
 private:
  friend class DatabaseTable;
  struct ValueDeleter {
    void operator()(sqlite3_value* value) const;
  };
  using Key = std::vector<std::unique_ptr<sqlite3_value, ValueDeleter>>;
  std::int64_t rowNumber_ = 0;
  // The key's values, column by column; none where the row number tells, so
  // a table's usual place is as small as a number.
  std::unique_ptr<Key> key_;
};

class DatabaseTable {
 public:
  explicit DatabaseTable(TableDefinition definition);
  ~DatabaseTable();
  DatabaseTable(const DatabaseTable&) = delete;
  DatabaseTable& operator=(const DatabaseTable&) = delete;

  // Raises DatabaseError when the table or one of its columns is missing.
  // The cursor starts on the first record.
  void open(DatabaseConnection& connection);
  void close();
  bool active() const { return connection_ != nullptr; }

  void first();
  bool eof() const { return !current_; }
  void next();

  // The current record's value; no value reads as "" and as no.
  std::string text(std::string_view column) const;
  std::string_view textView(std::string_view column) const;
  bool yesNo(std::string_view column) const;

  // Every record's value of one column with the record's place, in whatever
  // order the database reads them fastest (for lists that sort themselves);
  // the cursor does not move. `visit` returns false to stop early.
  void forEachText(std::string_view column, const std::function<bool(std::string_view, RecordPlace&&)>& visit);

  // Moves to the record at that place; when it is gone the cursor stays
  // where it was.
  bool moveTo(const RecordPlace& place);

  // Moves to the first record, in key order, whose column equals the text
  // exactly, or else reads as the text the way forEachText lists it (a value
  // in the Windows code page, a blob, a number, NULL as ""); when there is
  // none the cursor stays where it was.
  bool locate(std::string_view column, std::string_view value);

  // A new record, stored only by post(). Texts are cut to the column's width
  // in whole characters. A post that fails stores nothing and drops the record.
  void append();
  void setText(std::string_view column, std::string_view value);
  void setYesNo(std::string_view column, bool value);
  // Stores the record in one transaction and moves the cursor onto it.
  void post();

 private:
  struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

  Statement prepare(const std::string& sql) const;
  std::size_t columnIndex(std::string_view column) const;
  const ColumnDefinition& writableColumn(std::string_view column, ColumnKind kind) const;
  void requireActive() const;
  void choosePlace();
  // Puts the cursor on the first record whose row number is at least the
  // given one.
  void positionAt(std::int64_t rowNumber);
  bool locateDecoded(std::size_t column, std::string_view utf8);
  // The place held in the statement's columns from firstColumn on.
  RecordPlace placeIn(sqlite3_stmt* statement, int firstColumn) const;
  void bindPlace(sqlite3_stmt* statement, const RecordPlace& place) const;
  Statement storedRecord(std::int64_t row, const std::string& columns) const;
  bool keyNumbered(std::int64_t row) const;
  // The text column, if any, whose type kept the value given as a number
  // that reads back otherwise ("0123" as 123).
  std::optional<std::string_view> textKeptAsNumber(std::int64_t row,
                                                   const std::vector<std::optional<std::string>>& values) const;
  // Steps the statement and keeps the record it stands on, if any, then
  // resets it: no read stays open between calls, so other programs can write.
  bool step(sqlite3_stmt* statement, const ResourceString& doing = res::kCannotReadTable);
  void storePending(const std::vector<std::optional<std::string>>& values);

  TableDefinition definition_;
  std::string columnList_;
  DatabaseConnection* connection_ = nullptr;
  // What orders the walk: the row number, which is the key in our own tables
  // and never repeats; the key in a table without row numbers, which then
  // is unique and never NULL. Every record selected carries it last.
  std::string place_;
  int placeCount_ = 1;
  // The name the row number goes by in this table; empty where it has none.
  std::string rowNumber_;
  Statement first_;
  Statement seek_;
  Statement walk_;
  Statement find_;
  Statement locate_;
  std::string locateColumn_;
  Statement insert_;
  // The record the cursor stands on: its place in the walk, and each
  // column's text and whether it reads as yes.
  struct Record {
    RecordPlace place;
    std::vector<std::string> texts;
    std::vector<bool> yes;
  };
  std::optional<Record> current_;
  std::optional<std::vector<std::optional<std::string>>> pending_;
};

}  // namespace vantrell
