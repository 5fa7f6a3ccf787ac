#include "core/document/document.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace vantrell {

namespace {

constexpr std::size_t kLengthsBytes = 3 * sizeof(std::uint32_t);

// Copies the text to at and returns where it ends.
char* writeText(char* at, std::string_view text) {
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

void writeLength(char* at, std::size_t length) {
  const auto value = static_cast<std::uint32_t>(length);
  std::memcpy(at, &value, sizeof value);
}

std::uint32_t readLength(const char* at) {
  std::uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Both ranges are half-open: a text that ends exactly at begin, or starts at end, does not
// overlap.
bool overlaps(std::string_view text, const char* begin, const char* end) {
  return !text.empty() && text.data() < end && text.data() + text.size() > begin;
}

}  // namespace

Document::StoredRow::StoredRow(RowArena* arena, std::string_view description, std::string_view programFile,
                               std::string_view parameters) {
  const std::size_t size = kLengthsBytes + description.size() + programFile.size() + parameters.size();
  char* block = arena ? arena->allocate(size) : nullptr;
  tagged_ = reinterpret_cast<std::uintptr_t>(block);
  if (!block) {
    block = new char[size];
    tagged_ = reinterpret_cast<std::uintptr_t>(block) | kAlone;
  }
  writeLength(block, description.size());
  writeLength(block + sizeof(std::uint32_t), programFile.size());
  writeLength(block + 2 * sizeof(std::uint32_t), parameters.size());
  writeText(writeText(writeText(block + kLengthsBytes, description), programFile), parameters);
}

void Document::StoredRow::release() const {
  if (alone()) delete[] block();
}

RowView Document::StoredRow::view() const {
  const char* const b = block();
  const std::uint32_t description = readLength(b);
  const std::uint32_t programFile = readLength(b + sizeof(std::uint32_t));
  const char* const at = b + kLengthsBytes;
  return RowView{std::string_view(at, description), std::string_view(at + description, programFile),
                 std::string_view(at + description + programFile, readLength(b + 2 * sizeof(std::uint32_t)))};
}

bool Document::StoredRow::setCommandInPlace(RowArena& arena, std::string_view programFile, std::string_view parameters,
                                            std::string_view parametersEnd) {
  if (alone()) return false;
  char* const b = block();
  const std::uint32_t description = readLength(b);
  const std::size_t parametersSize = parameters.size() + parametersEnd.size();
  const std::size_t size = kLengthsBytes + description + programFile.size() + parametersSize;
  // The new texts must not come from the bytes they are about to overwrite.
  const char* const texts = b + kLengthsBytes;
  const char* const oldEnd =
      texts + description + readLength(b + sizeof(std::uint32_t)) + readLength(b + 2 * sizeof(std::uint32_t));
  if (overlaps(programFile, texts, oldEnd) || overlaps(parameters, texts, oldEnd) ||
      overlaps(parametersEnd, texts, oldEnd) || !arena.extendLast(b, size))
    return false;
  writeLength(b + sizeof(std::uint32_t), programFile.size());
  writeLength(b + 2 * sizeof(std::uint32_t), parametersSize);
  writeText(writeText(writeText(b + kLengthsBytes + description, programFile), parameters), parametersEnd);
  return true;
}

Document::~Document() { releaseRows(); }

// Move construction leaves the other list empty, so the other destructor has no block to release a
// second time.
Document::Document(Document&& other) noexcept
    : arena_(std::move(other.arena_)),
      rows_(std::move(other.rows_)),
      header_(std::move(other.header_)),
      unsavedChanges_(other.unsavedChanges_),
      observer_(other.observer_) {}

Document& Document::operator=(Document&& other) noexcept {
  // Assigning a document to itself would otherwise release the very rows it is to keep.
  if (this != &other) {
    releaseRows();
    arena_ = std::move(other.arena_);
    rows_ = std::move(other.rows_);
    // Move assignment alone does not promise an empty source, and a handle left there would be
    // released twice.
    other.rows_.clear();
    header_ = std::move(other.header_);
    unsavedChanges_ = other.unsavedChanges_;
    observer_ = other.observer_;
  }
  return *this;
}

void Document::releaseRows() {
  for (const StoredRow& row : rows_) row.release();
  rows_.clear();
}

void Document::userSetsTitle(std::string title) {
  header_.title = std::move(title);
  unsavedChanges_ = true;
}

void Document::userSetsProgramPath(std::string path) {
  header_.programPath = std::move(path);
  unsavedChanges_ = true;
}

void Document::userSetsCmdow(bool cmdow) {
  header_.cmdow = cmdow;
  unsavedChanges_ = true;
}

void Document::userSetsIncrement(std::string increment) {
  if (header_.increment == increment) return;
  header_.increment = std::move(increment);
  unsavedChanges_ = true;
}

// fieldsForEdit turns the mark back into an empty field, so a "*" the user types also comes back
// empty.
CommandRow Document::withDescriptionMark(CommandRow fields) {
  if (fields.description.empty()) fields.description = kNoDescription;
  return fields;
}

void Document::checkIndex(std::size_t index) const {
  // The message counts rows from one: index 4 is reported as row 5.
  if (index >= rows_.size()) throw std::out_of_range("no command at row " + std::to_string(index + 1));
}

CommandRow Document::fieldsForEdit(std::size_t index) const {
  CommandRow fields = row(index).toRow();
  if (fields.description == kNoDescription) fields.description.clear();
  return fields;
}

std::size_t Document::add(std::optional<std::size_t> selected, CommandRow fields) {
  if (selected) checkIndex(*selected);
  const std::size_t at = selected ? *selected + 1 : rows_.size();
  // Built before the flag is set, so a failed allocation leaves the document unchanged.
  StoredRow row = userRow(withDescriptionMark(std::move(fields)));
  unsavedChanges_ = true;
  insert(at, std::move(row));
  return at;
}

std::size_t Document::insertAfter(std::optional<std::size_t> selected, const CommandRow& row) {
  if (selected) checkIndex(*selected);
  const std::size_t at = selected ? *selected + 1 : rows_.size();
  insert(at, userRow(row));
  return at;
}

// Takes over the row's block: if the observer or the growing list throws, the block is released
// here, since no handle in the list refers to it.
void Document::insert(std::size_t at, StoredRow row) {
  try {
    if (observer_) observer_->rowsAboutToBeInserted(at, 1);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), row);
  } catch (...) {
    row.release();
    throw;
  }
  if (observer_) observer_->rowsInserted();
}

// The caller has built the new row while the old block still existed, so its texts may be copied
// from the old row, as setCommand does with the description.
void Document::replace(std::size_t index, StoredRow row) {
  const StoredRow old = rows_[index];
  rows_[index] = row;
  old.release();
}

void Document::edit(std::size_t index, CommandRow fields) {
  checkIndex(index);
  replace(index, userRow(withDescriptionMark(std::move(fields))));
  unsavedChanges_ = true;
  if (observer_) observer_->rowChanged(index);
}

void Document::remove(std::size_t index) {
  checkIndex(index);
  unsavedChanges_ = true;
  if (observer_) observer_->rowAboutToBeRemoved(index);
  // The handle is copied out first, because erase overwrites its place in the list.
  const StoredRow removed = rows_[index];
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  removed.release();
  if (observer_) observer_->rowRemoved();
}

std::size_t Document::duplicate(std::size_t index) {
  checkIndex(index);
  unsavedChanges_ = true;
  const RowView original = rows_[index].view();
  const std::size_t at = rows_.size();
  insert(at, StoredRow(nullptr, original.description, original.programFile, original.parameters));
  return at;
}

// Swaps the handles only; the blocks stay where they are. The result is the new index of the row
// at from: moving row 3 up gives upper 2 and returns 2, moving it down gives upper 3 and returns
// 4.
std::size_t Document::swapWithNext(std::size_t upper, std::size_t from, std::size_t to) {
  if (observer_) observer_->rowAboutToMove(from, to);
  std::swap(rows_[upper], rows_[upper + 1]);
  unsavedChanges_ = true;
  if (observer_) observer_->rowMoved();
  return upper == from ? upper + 1 : upper;
}

std::size_t Document::moveUp(std::size_t index) {
  checkIndex(index);
  if (index == 0) return index;
  return swapWithNext(index - 1, index, index - 1);
}

std::size_t Document::moveDown(std::size_t index) {
  checkIndex(index);
  if (index + 1 == rows_.size()) return index;
  return swapWithNext(index, index, index + 1);
}

void Document::append(const CommandRow& row) { append(row.description, row.programFile, row.parameters); }

void Document::append(std::string_view description, std::string_view programFile, std::string_view parameters) {
  insert(rows_.size(), StoredRow(&arena_, description, programFile, parameters));
}

void Document::setCommand(std::size_t index, std::string_view programFile, std::string_view parameters,
                          std::string_view parametersEnd) {
  checkIndex(index);
  if (!rows_[index].setCommandInPlace(arena_, programFile, parameters, parametersEnd))
    replace(index, StoredRow(&arena_, rows_[index].view().description, programFile,
                             std::string(parameters).append(parametersEnd)));
  if (observer_) observer_->rowChanged(index);
}

void Document::clearRows() {
  if (observer_) observer_->rowsAboutToBeReset();
  // The list is emptied before the arena is cleared, so no handle is left pointing into it.
  releaseRows();
  arena_.clear();
  if (observer_) observer_->rowsReset();
}

void Document::takeRowsOf(Document&& source) {
  if (observer_) observer_->rowsAboutToBeReset();
  releaseRows();
  // Arena and rows have to move together, as the handles of file rows point into the arena's
  // memory.
  arena_ = std::move(source.arena_);
  rows_ = std::move(source.rows_);
  source.rows_.clear();
  if (observer_) observer_->rowsReset();
}

}  // namespace vantrell
