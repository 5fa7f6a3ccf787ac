/*
 * Serves the document's rows to Qt as a three-column table, keeping no copy of them. The model
 * registers itself as the document's observer; insertions, removals, moves and resets arrive as a
 * pair of calls that become Qt's begin and end calls. The begin call must run while the old rows
 * are still in place, or attached views lose step with the document.
 */
#include "gui/editor/command_list_model.h"

#include "gui/common/qt_text.h"

namespace vantrell {

CommandListModel::CommandListModel(Document& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document) {
  document_.setObserver(this);
}

// Still calls the document, which must therefore outlive the model.
CommandListModel::~CommandListModel() { document_.setObserver(nullptr); }

int CommandListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(document_.rowCount());
}

int CommandListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

// Shown and tooltip texts are cut, as every repaint lays them out; the edit
// role gives the whole text (what a copy of the cell takes).
QVariant CommandListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::EditRole)) return {};
  const RowView row = document_.row(static_cast<std::size_t>(index.row()));
  const std::string_view text = index.column() == 0   ? row.description
                                : index.column() == 1 ? row.programFile
                                                      : row.parameters;
  return role == Qt::EditRole ? toQt(text) : toQtCut(text, kShownStartOfLongText);
}

QVariant CommandListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section >= 0 && section < 3 ? QVariant(captions_[section]) : QVariant();
}

bool CommandListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  // EditRole is taken as well as DisplayRole because Qt's setHeaderData() uses it when the caller
  // names no role.
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 || section >= 3)
    return false;
  captions_[section] = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

// Qt wants the last row inclusive, so count must be at least 1: 3 rows from row 5 are rows 5 to 7.
void CommandListModel::rowsAboutToBeInserted(std::size_t first, std::size_t count) {
  beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
}

void CommandListModel::rowsInserted() { endInsertRows(); }

void CommandListModel::rowAboutToBeRemoved(std::size_t row) {
  beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
}

void CommandListModel::rowRemoved() { endRemoveRows(); }

// Moving row 1 to 3 passes 4, the row it will stand before; moving row 3 to 1 passes 1. The two
// must differ, as Qt refuses a move onto the same place.
void CommandListModel::rowAboutToMove(std::size_t from, std::size_t to) {
  // Qt names the place before which the row lands, in the old numbering.
  const int destination = static_cast<int>(to > from ? to + 1 : to);
  beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, destination);
}

void CommandListModel::rowMoved() { endMoveRows(); }

void CommandListModel::rowChanged(std::size_t row) {
  emit dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(row), 2));
}

void CommandListModel::rowsAboutToBeReset() { beginResetModel(); }

void CommandListModel::rowsReset() { endResetModel(); }

}  // namespace vantrell
