#include "core/database/database_table.h"

#include <sqlite3.h>

#include <algorithm>
#include <new>
#include <utility>

#include "core/base/ascii_case.h"
#include "core/base/text_codec.h"
#include "core/database/characters.h"

namespace vantrell {
namespace {

// A name of the definition as an SQL identifier.
std::string quoted(std::string_view name) {
  // Quotes inside the name are doubled, so a"b becomes "a""b" and cannot end the identifier early.
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// SQLite stores a type with each value, not with each column, so one yes/no column may hold
// numbers, texts and NULL side by side. Numbers count as yes unless they are zero.
bool isYes(sqlite3_stmt* statement, int index) {
  switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(statement, index) != 0;
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement, index) != 0.0;
    case SQLITE_NULL:
      return false;
    default: {
      const std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(statement, index)),
                                  static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
      // The whole text must match, with letter case ignored: "Yes" is yes, while "y" and "2" are
      // no.
      for (std::string_view yes : {"1", "-1", "true", "yes", "on"})
        if (equalsIgnoringAsciiCase(text, yes)) return true;
      return false;
    }
  }
}

}  // namespace

void DatabaseTable::StatementDeleter::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
void RecordPlace::ValueDeleter::operator()(sqlite3_value* value) const { sqlite3_value_free(value); }

// The list keeps the order of the definition, so result column i is definition column i wherever
// columnList_ is selected. The definition holds views only: its names and its column array must
// outlive the table.
DatabaseTable::DatabaseTable(TableDefinition definition) : definition_(definition) {
  for (const auto& column : definition_.columns) {
    if (!columnList_.empty()) columnList_ += ", ";
    columnList_ += quoted(column.name);
  }
}

DatabaseTable::~DatabaseTable() { close(); }

// The persistent flag tells SQLite that the statement will probably be kept and reused. On failure
// SQLite leaves the statement null, so there is nothing to free before raising.
DatabaseTable::Statement DatabaseTable::prepare(const std::string& sql) const {
  sqlite3_stmt* statement = nullptr;
  const int code =
      sqlite3_prepare_v3(connection_->handle(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (code != SQLITE_OK) connection_->fail(res::kCannotReadTable, {std::string(definition_.name)}, code);
  return Statement(statement);
}

// What orders the walk and tells records apart: the row number under a name
// no column of the table takes; else, in a table without row numbers, its
// key, which such a table keeps unique and never NULL. A view has neither.
void DatabaseTable::choosePlace() {
  const std::string table = quoted(definition_.name);
  std::vector<std::string> declared;
  std::vector<std::pair<int, std::string>> key;
  const Statement info = prepare("SELECT name, pk FROM pragma_table_info(?1)");
  sqlite3_bind_text(info.get(), 1, definition_.name.data(), static_cast<int>(definition_.name.size()), SQLITE_STATIC);
  while (sqlite3_step(info.get()) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0));
    declared.emplace_back(name ? name : "");
    if (const int order = sqlite3_column_int(info.get(), 1); order > 0) key.emplace_back(order, declared.back());
  }
  // A view answers to the row number's names too, with NULL for every row.
  // Triggers have names of their own, which may be the table's.
  const Statement kind =
      prepare("SELECT type FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE AND type IN ('table', 'view')");
  sqlite3_bind_text(kind.get(), 1, definition_.name.data(), static_cast<int>(definition_.name.size()), SQLITE_STATIC);
  const auto* type = sqlite3_step(kind.get()) == SQLITE_ROW ? sqlite3_column_text(kind.get(), 0) : nullptr;
  const bool isTable = type && std::string_view(reinterpret_cast<const char*>(type)) == "table";
  rowNumber_.clear();
  for (std::string_view alias : {"rowid", "_rowid_", "oid"}) {
    if (!isTable ||
        std::ranges::any_of(declared, [&](const std::string& name) { return equalsIgnoringAsciiCase(name, alias); }))
      continue;
    sqlite3_stmt* probe = nullptr;
    const bool numbered =
        sqlite3_prepare_v2(connection_->handle(), ("SELECT " + std::string(alias) + " FROM " + table).c_str(), -1,
                           &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (numbered) {
      rowNumber_ = alias;
      place_ = rowNumber_;
      placeCount_ = 1;
      return;
    }
  }
  if (key.empty())
    throw DatabaseError(res::kCannotReadTable, {std::string(definition_.name), connection_->file().string(),
                                                LoadResString(res::kTableHasNoKey)});
  std::ranges::sort(key);
  place_.clear();
  for (const auto& [order, name] : key) place_ += (place_.empty() ? "" : ", ") + quoted(std::string_view(name));
  placeCount_ = static_cast<int>(key.size());
}

void DatabaseTable::open(DatabaseConnection& connection) {
  close();
  if (!connection.connected()) throw DatabaseError(res::kConnectionNotOpen);
  connection_ = &connection;
  try {
    const std::string table = quoted(definition_.name);
    // A missing table or column is reported by the first statement.
    const std::string select = "SELECT " + columnList_ + " FROM " + table;
    prepare(select);
    choosePlace();
    std::string parameters;
    for (int i = 1; i <= placeCount_; ++i) parameters += (i > 1 ? ", ?" : "?") + std::to_string(i);
    const std::string withPlace = "SELECT " + columnList_ + ", " + place_ + " FROM " + table;
    const std::string order = " ORDER BY " + place_;
    first_ = prepare(withPlace + order);
    seek_ = prepare(withPlace + " WHERE (" + place_ + ") >= (" + parameters + ")" + order);
    walk_ = prepare(withPlace + " WHERE (" + place_ + ") > (" + parameters + ")" + order);
    find_ = prepare(withPlace + " WHERE (" + place_ + ") = (" + parameters + ")");
    first();
  } catch (...) {
    close();
    throw;
  }
}

void DatabaseTable::close() {
  current_.reset();
  pending_.reset();
  first_.reset();
  seek_.reset();
  walk_.reset();
  find_.reset();
  locate_.reset();
  locateColumn_.clear();
  insert_.reset();
  connection_ = nullptr;
}

void DatabaseTable::requireActive() const {
  if (!active()) throw DatabaseError(res::kTableNotOpen, {std::string(definition_.name)});
}

bool DatabaseTable::step(sqlite3_stmt* statement, const ResourceString& doing) {
  struct ResetWhenDone {
    sqlite3_stmt* statement;
    ~ResetWhenDone() { sqlite3_reset(statement); }
  } const resetWhenDone{statement};
  const int code = sqlite3_step(statement);
  if (code != SQLITE_ROW) {
    if (code != SQLITE_DONE) connection_->fail(doing, {std::string(definition_.name)}, code);
    return false;
  }
  const int columns = static_cast<int>(definition_.columns.size());
  Record record{placeIn(statement, columns), {}, {}};
  for (int i = 0; i < columns; ++i) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
    record.texts.emplace_back(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
    record.yes.push_back(isYes(statement, i));
  }
  current_ = std::move(record);
  return true;
}

RecordPlace DatabaseTable::placeIn(sqlite3_stmt* statement, int firstColumn) const {
  RecordPlace place;
  if (!rowNumber_.empty()) {
    place.rowNumber_ = sqlite3_column_int64(statement, firstColumn);
    return place;
  }
  place.key_ = std::make_unique<RecordPlace::Key>();
  for (int i = 0; i < placeCount_; ++i) {
    auto& value = place.key_->emplace_back(sqlite3_value_dup(sqlite3_column_value(statement, firstColumn + i)));
    if (!value) throw std::bad_alloc();
  }
  return place;
}

// A place is bound as the values it holds: a key that is a text or a
// fraction compares as itself.
void DatabaseTable::bindPlace(sqlite3_stmt* statement, const RecordPlace& place) const {
  if (!place.key_) {
    sqlite3_bind_int64(statement, 1, place.rowNumber_);
    return;
  }
  for (std::size_t i = 0; i < place.key_->size(); ++i)
    sqlite3_bind_value(statement, static_cast<int>(i) + 1, (*place.key_)[i].get());
}

// Works only where the place is the row number, as one parameter is bound. post() gets here only
// after keyNumbered has said yes, which it never does without row numbers.
void DatabaseTable::positionAt(std::int64_t rowNumber) {
  requireActive();
  sqlite3_bind_int64(seek_.get(), 1, rowNumber);
  if (!step(seek_.get())) current_.reset();
}

void DatabaseTable::first() {
  requireActive();
  if (!step(first_.get())) current_.reset();
}

// The record after the current one is the first whose place is greater.
void DatabaseTable::next() {
  requireActive();
  if (!current_) return;
  bindPlace(walk_.get(), current_->place);
  if (!step(walk_.get())) current_.reset();
}

bool DatabaseTable::moveTo(const RecordPlace& place) {
  requireActive();
  bindPlace(find_.get(), place);
  return step(find_.get());
}

std::size_t DatabaseTable::columnIndex(std::string_view column) const {
  for (std::size_t i = 0; i < definition_.columns.size(); ++i)
    if (equalsIgnoringAsciiCase(definition_.columns[i].name, column)) return i;
  throw DatabaseError(res::kNoSuchColumn, {std::string(definition_.name), std::string(column)});
}

// Gives the bytes as SQLite returned them, not converted to UTF-8 as text() does. The view points
// into the current record and ends when the cursor moves or the table is closed.
std::string_view DatabaseTable::textView(std::string_view column) const {
  requireActive();
  const int index = static_cast<int>(columnIndex(column));
  if (!current_) throw DatabaseError(res::kNoCurrentRecord, {std::string(definition_.name)});
  return current_->texts[static_cast<std::size_t>(index)];
}

std::string DatabaseTable::text(std::string_view column) const { return toUtf8(textView(column)); }

bool DatabaseTable::yesNo(std::string_view column) const {
  requireActive();
  const int index = static_cast<int>(columnIndex(column));
  if (!current_) throw DatabaseError(res::kNoCurrentRecord, {std::string(definition_.name)});
  return current_->yes[static_cast<std::size_t>(index)];
}

void DatabaseTable::forEachText(std::string_view column,
                                const std::function<bool(std::string_view, RecordPlace&&)>& visit) {
  requireActive();
  const Statement scan = prepare("SELECT " + quoted(definition_.columns[columnIndex(column)].name) + ", " + place_ +
                                 " FROM " + quoted(definition_.name));
  std::string converted;
  int code;
  while ((code = sqlite3_step(scan.get())) == SQLITE_ROW) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(scan.get(), 0));
    std::string_view value(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(scan.get(), 0)));
    if (!isValidUtf8(value)) value = converted = toUtf8(value);
    if (!visit(value, placeIn(scan.get(), 1))) return;
  }
  if (code != SQLITE_DONE) connection_->fail(res::kCannotReadTable, {std::string(definition_.name)}, code);
}

bool DatabaseTable::locate(std::string_view column, std::string_view value) {
  requireActive();
  const std::size_t index = columnIndex(column);
  if (!equalsIgnoringAsciiCase(locateColumn_, definition_.columns[index].name)) {
    const std::string key = quoted(definition_.columns.front().name);
    const std::string name = quoted(definition_.columns[index].name);
    // A column of a numeric type compares a text with a number as numbers
    // ("0123" = 123): only a value stored as text can equal the text byte
    // for byte; one stored as a number is matched as it is listed.
    locate_ = prepare("SELECT " + columnList_ + ", " + place_ + " FROM " + quoted(definition_.name) + " WHERE " + name +
                      " = ?1 COLLATE BINARY AND typeof(" + name + ") = 'text' ORDER BY " + key + " LIMIT 1");
    locateColumn_ = definition_.columns[index].name;
  }
  const std::string utf8 = toUtf8(value);
  sqlite3_bind_text(locate_.get(), 1, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  return step(locate_.get(), res::kCannotSearchTable) || locateDecoded(index, utf8);
}

// The columns of the record stored as row `row`, stepped onto. Asked in the
// middle of the insert's transaction, so it answers none instead of raising:
// a table without row numbers (WITHOUT ROWID) has no such row to ask for.
DatabaseTable::Statement DatabaseTable::storedRecord(std::int64_t row, const std::string& columns) const {
  if (rowNumber_.empty()) return nullptr;
  const std::string sql = "SELECT " + columns + " FROM " + quoted(definition_.name) + " WHERE " + rowNumber_ + " = ?1";
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(connection_->handle(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return nullptr;
  }
  Statement stored(raw);
  sqlite3_bind_int64(stored.get(), 1, row);
  return sqlite3_step(stored.get()) == SQLITE_ROW ? std::move(stored) : nullptr;
}

// Whether the record stored as row `row` got a number as its key.
bool DatabaseTable::keyNumbered(std::int64_t row) const {
  const Statement key = storedRecord(row, "typeof(" + quoted(definition_.columns.front().name) + ")");
  if (!key) return false;
  const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(key.get(), 0));
  return type && std::string_view(type) == "integer";
}

std::optional<std::string_view> DatabaseTable::textKeptAsNumber(
    std::int64_t row, const std::vector<std::optional<std::string>>& values) const {
  const Statement stored = storedRecord(row, columnList_);
  if (!stored) return std::nullopt;
  for (std::size_t i = 1; i < values.size(); ++i) {
    const int at = static_cast<int>(i);
    const int type = sqlite3_column_type(stored.get(), at);
    if (definition_.columns[i].kind != ColumnKind::Text || !values[i] ||
        (type != SQLITE_INTEGER && type != SQLITE_FLOAT))
      continue;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stored.get(), at));
    const std::string_view readBack(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stored.get(), at)));
    if (readBack != *values[i]) return definition_.columns[i].name;
  }
  return std::nullopt;
}

// A value stored in the Windows code page, as a blob or as NULL is listed as
// its UTF-8 text (forEachText), which the search by value cannot match: the
// column is read through in key order, each value decoded as it is listed.
bool DatabaseTable::locateDecoded(std::size_t column, std::string_view utf8) {
  const Statement scan = prepare("SELECT " + place_ + ", " + quoted(definition_.columns[column].name) + " FROM " +
                                 quoted(definition_.name) + " ORDER BY " + quoted(definition_.columns.front().name));
  int code;
  while ((code = sqlite3_step(scan.get())) == SQLITE_ROW) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(scan.get(), placeCount_));
    const std::string_view value(bytes ? bytes : "",
                                 static_cast<std::size_t>(sqlite3_column_bytes(scan.get(), placeCount_)));
    if (isValidUtf8(value) ? value == utf8 : toUtf8(value) == utf8) {
      return moveTo(placeIn(scan.get(), 0));
    }
  }
  if (code != SQLITE_DONE) connection_->fail(res::kCannotSearchTable, {std::string(definition_.name)}, code);
  return false;
}

// Each column starts without a value and is stored as NULL unless set. A record begun earlier and
// not posted is discarded; the cursor does not move.
void DatabaseTable::append() {
  requireActive();
  pending_.emplace(definition_.columns.size());
}

// Both setters pass through here, so a wrong call raises before pending_ is changed. The key is
// refused whatever kind is asked for, as the database numbers it.
const ColumnDefinition& DatabaseTable::writableColumn(std::string_view column, ColumnKind kind) const {
  requireActive();
  if (!pending_) throw DatabaseError(res::kNoNewRecord, {std::string(definition_.name)});
  const ColumnDefinition& definition = definition_.columns[columnIndex(column)];
  if (definition.kind == ColumnKind::AutoNumber)
    throw DatabaseError(res::kColumnNumberedByDatabase, {std::string(definition.name)});
  if (definition.kind != kind)
    throw DatabaseError(kind == ColumnKind::Text ? res::kColumnHoldsNoTexts : res::kColumnHoldsNoYesNo,
                        {std::string(definition.name)});
  return definition;
}

void DatabaseTable::setText(std::string_view column, std::string_view value) {
  const ColumnDefinition& definition = writableColumn(column, ColumnKind::Text);
  // Converted before cutting, so that the width counts characters and not bytes: with width 3,
  // "Größe" becomes "Grö", which takes 4 bytes.
  const std::string utf8 = toUtf8(value);
  (*pending_)[columnIndex(column)] = std::string(firstCharacters(utf8, definition.width));
}

// The value waits as "1" or "0" beside the texts; storePending binds it as an integer.
void DatabaseTable::setYesNo(std::string_view column, bool value) {
  writableColumn(column, ColumnKind::YesNo);
  (*pending_)[columnIndex(column)] = value ? "1" : "0";
}

void DatabaseTable::post() {
  requireActive();
  if (!pending_) throw DatabaseError(res::kNoNewRecord, {std::string(definition_.name)});
  // Taken out first: whatever happens below, this record is never stored later.
  const std::vector<std::optional<std::string>> values = std::move(*pending_);
  // Moving the contents out leaves the optional engaged, so it has to be reset for post() to see
  // that no record is pending.
  pending_.reset();
  storePending(values);
}

void DatabaseTable::storePending(const std::vector<std::optional<std::string>>& values) {
  sqlite3* db = connection_->handle();
  const auto fail = [this](int code) {
    connection_->fail(res::kCannotStoreRecord, {std::string(definition_.name)}, code);
  };
  if (!insert_) {
    std::string columns, parameters;
    for (std::size_t i = 1; i < definition_.columns.size(); ++i) {
      columns += (i > 1 ? ", " : "") + quoted(definition_.columns[i].name);
      parameters += (i > 1 ? ", ?" : "?") + std::to_string(i);
    }
    // OR ABORT overrides a conflict rule the table declares itself (UNIQUE ON
    // CONFLICT REPLACE would delete the record already stored): a record that
    // cannot stand beside the others is refused with an error.
    insert_ =
        prepare("INSERT OR ABORT INTO " + quoted(definition_.name) + " (" + columns + ") VALUES (" + parameters + ")");
  }
  current_.reset();

  int code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) fail(code);
  sqlite3_stmt* insert = insert_.get();
  for (std::size_t i = 1; i < values.size(); ++i) {
    const int at = static_cast<int>(i);
    if (!values[i])
      sqlite3_bind_null(insert, at);
    else if (definition_.columns[i].kind == ColumnKind::YesNo)
      sqlite3_bind_int(insert, at, *values[i] == "1" ? 1 : 0);
    else
      sqlite3_bind_text(insert, at, values[i]->data(), static_cast<int>(values[i]->size()), SQLITE_STATIC);
  }
  const sqlite3_int64 changesBefore = sqlite3_total_changes64(db);
  code = sqlite3_step(insert);
  if (code == SQLITE_DONE) code = SQLITE_OK;
  // A table's own rule (a trigger, a conflict clause) can drop the row
  // without an error: then nothing was stored, and saying so is the answer.
  const bool ignored = code == SQLITE_OK && sqlite3_changes(db) != 1;
  // A trigger of a file made elsewhere can rewrite the new record, remove
  // the one stored before under its name or change any other: a store
  // changes the one record given or nothing.
  const bool widened = code == SQLITE_OK && !ignored && sqlite3_total_changes64(db) - changesBefore != 1;
  // A table that does not number its records itself (a key that is no
  // INTEGER PRIMARY KEY) leaves the new record without a key: it could
  // never be found again, so it is not kept.
  const bool unnumbered = code == SQLITE_OK && !ignored && !widened && !keyNumbered(sqlite3_last_insert_rowid(db));
  // A column of a numeric type keeps "0123" as 123: the record would come
  // back other than it was given, so it is not kept.
  const std::optional<std::string_view> asNumber = code == SQLITE_OK && !ignored && !widened && !unnumbered
                                                       ? textKeptAsNumber(sqlite3_last_insert_rowid(db), values)
                                                       : std::nullopt;
  sqlite3_reset(insert);
  sqlite3_clear_bindings(insert);
  const bool refused = ignored || widened || unnumbered || asNumber;
  if (code == SQLITE_OK && !refused) code = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK || refused) {
    try {
      if (refused)
        throw DatabaseError(
            res::kCannotStoreRecord,
            {std::string(definition_.name), connection_->file().string(),
             asNumber ? formatMessage(LoadResString(res::kColumnKeepsTextAsNumber), {std::string(*asNumber)})
                      : LoadResString(ignored   ? res::kRecordIgnored
                                      : widened ? res::kRecordWouldChangeOthers
                                                : res::kRecordsNotNumbered)});
      fail(code);
    } catch (...) {
      if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
  positionAt(sqlite3_last_insert_rowid(db));
}

}  // namespace vantrell
