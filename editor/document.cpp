/*
 * Changes the editor's command rows and header texts while keeping an optional observer in step.
 * Methods that insert, remove, move or clear rows call the observer once before touching rows_ and
 * once after; those that replace a row's contents report only afterwards. Indices are checked
 * before anything changes, so a bad one throws and leaves the document as it was. Rows are held by
 * pointer, so shifting them never copies a CommandRow.
 */
#include "editor/document.h"

#include <stdexcept>
#include <utility>

namespace vantrell {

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

void Document::userSetsIncrement(std::string increment) { header_.increment = std::move(increment); }

// Stores an empty description as kNoDescription; fieldsForEdit turns it back, so the mark is not
// offered for editing.
CommandRow Document::withDescriptionMark(CommandRow fields) {
  if (fields.description.empty()) fields.description = kNoDescription;
  return fields;
}

void Document::checkIndex(std::size_t index) const {
  // The message counts from 1: index 3 in a list of three reports row 4.
  if (index >= rows_.size()) throw std::out_of_range("no command at row " + std::to_string(index + 1));
}

CommandRow Document::fieldsForEdit(std::size_t index) const {
  CommandRow fields = row(index);
  if (fields.description == kNoDescription) fields.description.clear();
  return fields;
}

std::size_t Document::add(std::optional<std::size_t> selected, CommandRow fields) {
  if (selected) checkIndex(*selected);
  const std::size_t at = selected ? *selected + 1 : rows_.size();
  // Built before the observer is told, so a failed allocation here leaves no announced insertion
  // unfinished.
  auto row = std::make_unique<CommandRow>(withDescriptionMark(std::move(fields)));
  unsavedChanges_ = true;
  if (observer_) observer_->rowsAboutToBeInserted(at, 1);
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
  if (observer_) observer_->rowsInserted();
  return at;
}

void Document::edit(std::size_t index, CommandRow fields) {
  checkIndex(index);
  *rows_[index] = withDescriptionMark(std::move(fields));
  unsavedChanges_ = true;
  if (observer_) observer_->rowChanged(index);
}

void Document::remove(std::size_t index) {
  checkIndex(index);
  unsavedChanges_ = true;
  if (observer_) observer_->rowAboutToBeRemoved(index);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  if (observer_) observer_->rowRemoved();
}

std::size_t Document::duplicate(std::size_t index) {
  checkIndex(index);
  unsavedChanges_ = true;
  auto copy = std::make_unique<CommandRow>(*rows_[index]);
  const std::size_t at = rows_.size();
  if (observer_) observer_->rowsAboutToBeInserted(at, 1);
  rows_.push_back(std::move(copy));
  if (observer_) observer_->rowsInserted();
  return at;
}

// Needs upper + 1 to be a valid row, which both callers ensure. Returns the moved row's new index:
// moveUp(2) passes (1, 2, 1) and gets 1, moveDown(2) passes (2, 2, 3) and gets 3.
std::size_t Document::swapWithNext(std::size_t upper, std::size_t from, std::size_t to) {
  if (observer_) observer_->rowAboutToMove(from, to);
  std::swap(rows_[upper], rows_[upper + 1]);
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

// Takes the row as given, without the description mark, and leaves unsavedChanges_ alone.
void Document::append(CommandRow row) {
  const std::size_t at = rows_.size();
  if (observer_) observer_->rowsAboutToBeInserted(at, 1);
  rows_.push_back(std::make_unique<CommandRow>(std::move(row)));
  if (observer_) observer_->rowsInserted();
}

void Document::setCommand(std::size_t index, std::string programFile, std::string parameters) {
  checkIndex(index);
  rows_[index]->programFile = std::move(programFile);
  rows_[index]->parameters = std::move(parameters);
  if (observer_) observer_->rowChanged(index);
}

void Document::clearRows() {
  if (observer_) observer_->rowsAboutToBeReset();
  rows_.clear();
  if (observer_) observer_->rowsReset();
}

}  // namespace vantrell
