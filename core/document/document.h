#pragma once
// The document the editor works on: the ordered command rows, the header and
// the unsaved-changes flag, with the rules of every list command.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/document/row_arena.h"

namespace vantrell {

// The Description that marks a row without one.
inline constexpr const char* kNoDescription = "*";

struct CommandRow {
  std::string description;
  std::string programFile;
  std::string parameters;
  bool operator==(const CommandRow&) const = default;
};

// A row as the document holds it; the views stay valid until the row changes.
struct RowView {
  std::string_view description;
  std::string_view programFile;
  std::string_view parameters;
  bool operator==(const RowView&) const = default;
  bool operator==(const CommandRow& row) const {
    return description == row.description && programFile == row.programFile && parameters == row.parameters;
  }
  CommandRow toRow() const {
    return CommandRow{std::string(description), std::string(programFile), std::string(parameters)};
  }
};

struct DocumentHeader {
  std::string title;
  std::string programPath;
  std::string increment;  // the Increment field's text, kept as typed
  bool cmdow = false;
  bool operator==(const DocumentHeader&) const = default;
};

// Told about every change of the rows before and after it happens, so a view
// can keep its own bookkeeping (selection, scroll position) in step.
class RowObserver {
 public:
  virtual ~RowObserver() = default;
  virtual void rowsAboutToBeInserted(std::size_t first, std::size_t count) = 0;
  virtual void rowsInserted() = 0;
  virtual void rowAboutToBeRemoved(std::size_t row) = 0;
  virtual void rowRemoved() = 0;
  virtual void rowAboutToMove(std::size_t from, std::size_t to) = 0;
  virtual void rowMoved() = 0;
  virtual void rowChanged(std::size_t row) = 0;
  virtual void rowsAboutToBeReset() = 0;
  virtual void rowsReset() = 0;
};

class Document {
 public:
  Document() = default;
  ~Document();
  Document(Document&& other) noexcept;
  Document& operator=(Document&& other) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  std::size_t rowCount() const { return rows_.size(); }
  RowView row(std::size_t index) const { return rows_.at(index).view(); }

  const DocumentHeader& header() const { return header_; }
  bool unsavedChanges() const { return unsavedChanges_; }
  void setUnsavedChanges(bool value) { unsavedChanges_ = value; }

  void setObserver(RowObserver* observer) { observer_ = observer; }

  // Header values the program puts in place (settings, reader, plug-ins).
  void setHeader(DocumentHeader header) { header_ = std::move(header); }
  // Header values the user changes; each is a change of the document (the
  // increment only when its text differs, as it decides the entry names).
  void userSetsTitle(std::string title);
  void userSetsProgramPath(std::string path);
  void userSetsCmdow(bool cmdow);
  void userSetsIncrement(std::string increment);

  // The dialog's fields to show when editing a row: no Description for "*".
  CommandRow fieldsForEdit(std::size_t index) const;

  // Add: after the selected row, or at the end; returns the new row's index.
  std::size_t add(std::optional<std::size_t> selected, CommandRow fields);
  void edit(std::size_t index, CommandRow fields);
  void remove(std::size_t index);
  // Appends a copy of the row; returns the copy's index.
  std::size_t duplicate(std::size_t index);
  // Up and Down swap with the neighbour and return the row's new index. A move
  // is a change: the order of the rows is the order the commands run in. At
  // either end nothing moves and nothing changes.
  std::size_t moveUp(std::size_t index);
  std::size_t moveDown(std::size_t index);

  // A row placed after the selected row, or at the end, exactly as given (an
  // empty Description stays empty); no change of the document by itself.
  std::size_t insertAfter(std::optional<std::size_t> selected, const CommandRow& row);
  // Rows that come from a file: appended as they are, no change of the document.
  void append(const CommandRow& row);
  void append(std::string_view description, std::string_view programFile, std::string_view parameters);
  // The parameters are parameters followed by parametersEnd, so that a
  // reader adding to what it read needs no copy of its own.
  void setCommand(std::size_t index, std::string_view programFile, std::string_view parameters,
                  std::string_view parametersEnd = {});
  // Room for count more rows, so that a reader that knows about how many
  // rows a file holds grows the list once; the list still at least doubles
  // when it grows, so that many small files read in a row stay cheap.
  void reserveRows(std::size_t count) {
    if (rows_.size() + count > rows_.capacity()) rows_.reserve(std::max(rows_.size() + count, 2 * rows_.capacity()));
  }
  void clearRows();
  // The rows of a document made aside take the place of these all at once,
  // so that a failure while they were made leaves this one as it was. The
  // other document's header is not taken.
  void takeRowsOf(Document&& source);

 private:
  // One block per row: the three lengths, then the three texts. Rows read
  // from a file share the arena's chunks; rows the user makes are allocated
  // alone, and the document frees them when they go. The list holds one
  // plain handle per row, so inserting into it moves a block of memory only.
  class StoredRow {
   public:
    StoredRow(RowArena* arena, std::string_view description, std::string_view programFile, std::string_view parameters);
    RowView view() const;
    // Puts the command after the description where the block stands, when
    // the arena can grow it; false otherwise (the row is unchanged).
    bool setCommandInPlace(RowArena& arena, std::string_view programFile, std::string_view parameters,
                           std::string_view parametersEnd);
    // Frees a block allocated alone; the arena's go with the arena.
    void release() const;

   private:
    char* block() const { return reinterpret_cast<char*>(tagged_ & ~kAlone); }
    bool alone() const { return (tagged_ & kAlone) != 0; }

    // The block's address, with the lowest bit set for a block allocated
    // alone: kept in the handle, the mark never needs the arena's memory.
    static constexpr std::uintptr_t kAlone = 1;
    std::uintptr_t tagged_;
  };

  static CommandRow withDescriptionMark(CommandRow fields);
  void checkIndex(std::size_t index) const;
  static StoredRow userRow(const CommandRow& row) {
    return StoredRow(nullptr, row.description, row.programFile, row.parameters);
  }
  void insert(std::size_t at, StoredRow row);
  void replace(std::size_t index, StoredRow row);
  void releaseRows();
  std::size_t swapWithNext(std::size_t upper, std::size_t from, std::size_t to);

  RowArena arena_;
  std::vector<StoredRow> rows_;
  DocumentHeader header_;
  bool unsavedChanges_ = false;
  RowObserver* observer_ = nullptr;
};

}  // namespace vantrell
