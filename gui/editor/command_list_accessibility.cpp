/*
 * Presents a CommandListView to screen readers as a table, through Qt's accessibility interfaces.
 * A factory hands Qt a CommandListTable for the view; the table makes a header or row cell when
 * child() is first asked for its number and keeps the cell's id in cells_ under that number.
 * commandListChildIndex() turns a row and column into the number and child() turns it back, so the
 * two must agree. Cells hold just a position and ask the view and its model for the rest. When
 * rows come or go, modelChange() renumbers the kept cells.
 */
#include "gui/editor/command_list_accessibility.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>

#include <algorithm>
#include <climits>
#include <utility>

#include "gui/editor/command_list_view.h"

namespace vantrell {
namespace {

// Accessible text wins when the model gives one. CommandListModel answers no accessible role, so
// with it the display text is read, which data() may have cut.
QString roleText(const QVariant& special, const QVariant& display) {
  const QString text = special.toString();
  return text.isEmpty() ? display.toString() : text;
}

// A cell whose row has left the view's reach is still asked about by screen
// readers that hold on to it; it answers as an empty, invalid cell.
class CommandListCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  CommandListCell(CommandListView* view, int row, int column) : view_(view), row_(row), column_(column) {}

  // Called by shiftRows(), which must also refile the cell in cells_ under its new number, or
  // child() would look for it in the wrong place.
  void moveTo(int row) { row_ = row; }

  // The view pointer clears itself when the view dies, so it is tested first. The bounds are asked
  // of the model afresh, as rows may have gone since the cell was made.
  bool isValid() const override {
    return view_ && view_->model() && row_ < view_->model()->rowCount(view_->rootIndex()) &&
           column_ < view_->model()->columnCount(view_->rootIndex());
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return table(); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    const QModelIndex cell = index();
    if (t == QAccessible::Name) return roleText(cell.data(Qt::AccessibleTextRole), cell.data(Qt::DisplayRole));
    if (t == QAccessible::Description) return cell.data(Qt::AccessibleDescriptionRole).toString();
    return {};
  }
  // Cells are changed through the Edit dialog, never in place.
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = view_->visualRect(index());
    return QRect(view_->viewport()->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    // Focus belongs to one cell and not to the row, so the column must match too.
    state.focused = view_->currentIndex() == index() && view_->hasFocus();
    state.disabled = !view_->isEnabled();
    // A valid cell can still be scrolled out of sight. With a viewport 200 high and rows of 20,
    // the cell 10 rows below the top one starts at 200, shares no pixel with the viewport and is
    // reported invisible.
    const QRect sight(view_->viewport()->mapToGlobal(QPoint(0, 0)), view_->viewport()->size());
    state.invisible = !view_->isVisible() || !sight.intersects(rect());
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast to the interface must come before the pointer becomes void*: with two base classes
    // that part may lie at another address than the object, and the caller casts straight back to
    // the interface.
    return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
  }

  bool isSelected() const override { return isValid() && view_->selectionModel()->isSelected(index()); }
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    QAccessibleInterface* header = table() ? table()->child(column_) : nullptr;
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
  }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return column_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return QAccessible::queryAccessibleInterface(view_); }

 private:
  // Needs a live view with a model; callers test isValid() first.
  QModelIndex index() const { return view_->model()->index(row_, column_, view_->rootIndex()); }

  QPointer<CommandListView> view_;
  int row_;
  int column_;
};

// A column's caption as a child of the table. It keeps just its column, so it needs none of the
// row shifting that CommandListCell does.
class CommandListHeaderCell : public QAccessibleInterface {
 public:
  CommandListHeaderCell(CommandListView* view, int column) : view_(view), column_(column) {}

  int column() const { return column_; }

  bool isValid() const override {
    return view_ && view_->model() && column_ < view_->model()->columnCount(view_->rootIndex());
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    const QAbstractItemModel* model = view_->model();
    if (t == QAccessible::Name)
      return roleText(model->headerData(column_, Qt::Horizontal, Qt::AccessibleTextRole),
                      model->headerData(column_, Qt::Horizontal, Qt::DisplayRole));
    if (t == QAccessible::Description)
      return model->headerData(column_, Qt::Horizontal, Qt::AccessibleDescriptionRole).toString();
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    const QHeaderView* header = view_->horizontalHeader();
    const QPoint left = header->mapToGlobal(QPoint(header->sectionViewportPosition(column_), 0));
    return QRect(left, QSize(header->sectionSize(column_), header->height()));
  }
  QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    state.invisible = !view_->horizontalHeader()->isVisible();
    state.disabled = !view_->isEnabled();
    return state;
  }

 private:
  QPointer<CommandListView> view_;
  int column_;
};

// The list as a table. Cells are made when first asked for and kept, so a
// screen reader gets the same cell back; the kept cells follow the rows when
// rows are inserted or removed, which costs as much as the cells kept.
class CommandListTable : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit CommandListTable(CommandListView* view) : QAccessibleWidget(view, QAccessible::Table) {}
  // Runs while the view is being destroyed, so it must not ask the view anything.
  ~CommandListTable() override {
    // The registered cells belong to Qt's accessibility cache and are known here by id; deleting
    // them through the cache keeps it from holding cells of a table that is gone.
    for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
  }

  // Numbers below the column count are header cells, the rest are cells row by row. With 3
  // columns, child 7 is row 7 / 3 - 1 = 1, column 7 % 3 = 1. A table without columns has no
  // children, so the divisions below never see zero.
  QAccessibleInterface* child(int index) const override {
    const int columns = columnCount();
    if (index < 0 || columns == 0 || index >= childCount()) return nullptr;
    // Qt's cache may no longer hold a cell whose id is kept here; the lookup then gives null and a
    // new cell takes over the number.
    if (auto kept = cells_.constFind(index); kept != cells_.constEnd())
      if (QAccessibleInterface* cell = QAccessible::accessibleInterface(*kept)) return cell;
    QAccessibleInterface* cell = index < columns
                                     ? static_cast<QAccessibleInterface*>(new CommandListHeaderCell(view(), index))
                                     : new CommandListCell(view(), index / columns - 1, index % columns);
    cells_.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
  }
  int childCount() const override {
    // The header counts as one more row. The product is made in 64 bits and capped, as Qt counts
    // children in an int: a billion rows of 3 columns would make 3,000,000,003 and come out as
    // INT_MAX.
    const qint64 children = (qint64{rowCount()} + 1) * columnCount();
    return static_cast<int>(std::min<qint64>(children, INT_MAX));
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // The parent test keeps out interfaces that are not this table's cells; after it the role
    // tells the two cell classes apart, which the static casts rely on.
    if (!child || child->parent() != this) return -1;
    if (child->role() == QAccessible::ColumnHeader) return static_cast<const CommandListHeaderCell*>(child)->column();
    const auto* cell = static_cast<const CommandListCell*>(child);
    return commandListChildIndex(cell->rowIndex(), cell->columnIndex(), columnCount());
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint global(x, y);
    QHeaderView* header = view()->horizontalHeader();
    const QPoint inHeader = header->mapFromGlobal(global);
    if (header->isVisible() && header->rect().contains(inHeader)) {
      const int column = header->logicalIndexAt(inHeader.x());
      return column < 0 ? nullptr : child(column);
    }
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(global));
    return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = view()->currentIndex();
    return current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
    return child(commandListChildIndex(row, column, columnCount()));
  }
  int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (int row : selectedRows())
      for (int column = 0; column < columnCount(); ++column) cells.append(cellAt(row, column));
    return cells;
  }
  QString columnDescription(int column) const override {
    return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
  }
  QString rowDescription(int) const override { return {}; }
  int columnCount() const override { return model() ? model()->columnCount(view()->rootIndex()) : 0; }
  int rowCount() const override { return model() ? model()->rowCount(view()->rootIndex()) : 0; }

  // Whole rows are selected, so a column is selected only when every row is.
  int selectedColumnCount() const override { return allRowsSelected() ? columnCount() : 0; }
  QList<int> selectedColumns() const override {
    QList<int> columns;
    if (allRowsSelected())
      for (int column = 0; column < columnCount(); ++column) columns.append(column);
    return columns;
  }
  bool isColumnSelected(int column) const override {
    return column >= 0 && column < columnCount() && allRowsSelected();
  }
  int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
  QList<int> selectedRows() const override {
    QList<int> rows;
    if (!view()->selectionModel()) return rows;
    for (const QModelIndex& index : view()->selectionModel()->selectedRows()) rows.append(index.row());
    return rows;
  }
  bool isRowSelected(int row) const override {
    return view()->selectionModel() && view()->selectionModel()->isRowSelected(row, view()->rootIndex());
  }
  // As a click on the row: it becomes the one selected row and the current one.
  bool selectRow(int row) override {
    if (row < 0 || row >= rowCount()) return false;
    view()->selectRow(row);
    return isRowSelected(row);
  }
  // Just the selection changes; the current row stays where it was. A row that isn't selected
  // gives false.
  bool unselectRow(int row) override {
    if (!isRowSelected(row)) return false;
    view()->selectionModel()->select(model()->index(row, 0, view()->rootIndex()),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
  }
  bool selectColumn(int) override { return false; }
  bool unselectColumn(int) override { return false; }

  // Qt calls this once the model has changed. Inserting rows 2 to 4 calls shiftRows(2, INT_MAX,
  // 3): nothing is dropped and row 5 becomes 8. Removing rows 2 to 4 calls shiftRows(5, 2, -3):
  // the cells of those rows go and row 6 becomes 3.
  void modelChange(QAccessibleTableModelChangeEvent* event) override {
    switch (event->modelChangeType()) {
      case QAccessibleTableModelChangeEvent::RowsInserted:
        shiftRows(event->firstRow(), INT_MAX, event->lastRow() - event->firstRow() + 1);
        break;
      case QAccessibleTableModelChangeEvent::RowsRemoved:
        shiftRows(event->lastRow() + 1, event->firstRow(), event->firstRow() - event->lastRow() - 1);
        break;
      case QAccessibleTableModelChangeEvent::DataChanged:
        break;
      default:
        // After a reset or a change of columns a kept number may name another cell, so the row
        // cells are dropped and made again when asked for.
        dropRowCells();
        break;
    }
  }

 private:
  CommandListView* view() const { return static_cast<CommandListView*>(object()); }
  QAbstractItemModel* model() const { return view()->model(); }
  // Without the first test an empty list, with 0 of 0 rows selected, would report its columns as
  // selected.
  bool allRowsSelected() const { return rowCount() > 0 && selectedRowCount() == rowCount(); }

  // Cells from row `from` on move by `by`; cells in [dropFrom, from) go.
  void shiftRows(int from, int dropFrom, int by) {
    const int columns = columnCount();
    // A second table is filled and swapped in at the end, because refiling in place could
    // overwrite a cell not yet visited: a shift by 1 puts row 2 on the number row 3 still holds.
    QHash<int, QAccessible::Id> kept;
    for (auto it = cells_.cbegin(); it != cells_.cend(); ++it) {
      if (it.key() < columns) {
        kept.insert(it.key(), it.value());
        continue;
      }
      auto* cell = static_cast<CommandListCell*>(QAccessible::accessibleInterface(it.value()));
      if (!cell) continue;
      const int row = cell->rowIndex();
      if (row >= dropFrom && row < from) {
        QAccessible::deleteAccessibleInterface(it.value());
        continue;
      }
      if (row >= from) cell->moveTo(row + by);
      kept.insert(commandListChildIndex(cell->rowIndex(), cell->columnIndex(), columns), it.value());
    }
    cells_.swap(kept);
  }

  // The header cells stay while the columns do.
  void dropRowCells() {
    const int columns = columnCount();
    for (auto it = cells_.begin(); it != cells_.end();) {
      if (it.key() < columns) {
        ++it;
        continue;
      }
      QAccessible::deleteAccessibleInterface(it.value());
      it = cells_.erase(it);
    }
  }

  // Child number to the cell's id in Qt's cache. Mutable because child() is const yet fills it on
  // demand.
  mutable QHash<int, QAccessible::Id> cells_;
};

// Qt asks with the name of the object's class and then of its base classes. Null leaves the object
// to other factories, so other class names must get it.
QAccessibleInterface* commandListFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(CommandListView::staticMetaObject.className())) return nullptr;
  auto* view = qobject_cast<CommandListView*>(object);
  return view ? new CommandListTable(view) : nullptr;
}

}  // namespace

void installCommandListAccessibility() {
  // The static's initialiser runs on the first call and not again, so each view's constructor can
  // call this.
  static const bool installed = [] {
    QAccessible::installFactory(commandListFactory);
    return true;
  }();
  (void)installed;
}

// Row 1, column 2 of 3 columns is (1 + 1) * 3 + 2 = 8. The sum is made in 64 bits, and a number
// beyond int gives -1, for which child() returns null: with 3 columns, row 715,827,881 column 1 is
// exactly INT_MAX and column 2 is already out.
int commandListChildIndex(int row, int column, int columnCount) {
  const qint64 index = (qint64{row} + 1) * columnCount + column;
  return index <= INT_MAX ? static_cast<int>(index) : -1;
}

}  // namespace vantrell
