#include "gui/editor/command_list_view.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>

#include "gui/editor/command_list_accessibility.h"

namespace vantrell {
namespace {

// The grid line takes the last pixel row and column of every cell.
constexpr int kGridLine = 1;

}  // namespace

CommandListView::CommandListView(QWidget* parent)
    : QAbstractItemView(parent),
      header_(new QHeaderView(Qt::Horizontal, this)),
      rowHeight_(fontMetrics().height() + 6) {
  installCommandListAccessibility();
  setSelectionBehavior(SelectRows);
  setSelectionMode(SingleSelection);
  // Vertical scrolling counts rows and horizontal scrolling pixels; topRow() and
  // horizontalOffset() read the bars in these units.
  setVerticalScrollMode(ScrollPerItem);
  setHorizontalScrollMode(ScrollPerPixel);
  header_->setSectionsClickable(false);
  header_->setHighlightSections(false);
  connect(header_, &QHeaderView::sectionResized, this, [this] {
    updateGeometries();
    viewport()->update();
  });
  connect(header_, &QHeaderView::sectionCountChanged, this, &CommandListView::updateGeometries);
  connect(header_, &QHeaderView::geometriesChanged, this, &CommandListView::updateGeometries);
}

void CommandListView::setModel(QAbstractItemModel* model) {
  if (this->model()) disconnect(this->model(), nullptr, this, nullptr);
  QAbstractItemView::setModel(model);
  header_->setModel(model);
  if (!model) return;
  // Only the scroll range and the painted rows change; nothing is laid out per row.
  connect(model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { rowsInsertedAt(first, last); });
  connect(model, &QAbstractItemModel::rowsRemoved, this, &CommandListView::rowsChanged);
  connect(model, &QAbstractItemModel::rowsMoved, this, &CommandListView::rowsChanged);
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    place_ = -1;
    rowsChanged();
  });
  connect(model, &QAbstractItemModel::layoutChanged, this, &CommandListView::rowsChanged);
  rowsChanged();
}

void CommandListView::selectRow(int row) {
  if (!model() || row < 0 || row >= rowCount()) return;
  const QModelIndex index = model()->index(row, 0, rootIndex());
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void CommandListView::clearKeepingPlace() {
  const int current = currentIndex().row();
  selectionModel()->clear();
  place_ = current;
}

int CommandListView::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

int CommandListView::topRow() const { return verticalScrollBar()->value(); }

// Counts whole rows, so one cut off at the bottom is not in the page: 205 pixels at 20 a row give
// 10. The lower bound of 1 keeps paging moving when the viewport is shorter than a row.
int CommandListView::rowsPerPage() const { return std::max(1, viewport()->height() / rowHeight_); }

void CommandListView::rowsChanged() {
  updateRowRange();
  viewport()->update();
}

void CommandListView::rowsInsertedAt(int first, int last) {
  if (place_ >= first) place_ += last - first + 1;
  rowsChanged();
}

// The largest value is the top row of the last page: 100 rows with 10 to a page give 0 to 90. The
// scroll bar itself pulls back a value that a shrunken range leaves outside.
void CommandListView::updateRowRange() {
  const int page = rowsPerPage();
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setPageStep(page);
  verticalScrollBar()->setRange(0, std::max(0, rowCount() - page));
}

// In viewport coordinates, so rows above the top one get a negative y: with row 40 on top and rows
// of 20, row 42 is at 40 and row 39 at -20.
QRect CommandListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.parent() != rootIndex()) return {};
  const int y = (index.row() - topRow()) * rowHeight_;
  return QRect(header_->sectionViewportPosition(index.column()), y, header_->sectionSize(index.column()), rowHeight_);
}

void CommandListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid() || index.parent() != rootIndex()) return;
  const int row = index.row();
  const int page = rowsPerPage();
  int top = topRow();
  switch (hint) {
    case PositionAtTop:
      top = row;
      break;
    case PositionAtBottom:
      top = row - page + 1;
      break;
    case PositionAtCenter:
      top = row - page / 2;
      break;
    // Scrolls no further than needed: with rows 0 to 9 in sight, row 12 gives 12 - 10 + 1 = 3, and
    // rows 3 to 12 are shown.
    case EnsureVisible:
      if (row < top)
        top = row;
      else if (row >= top + page)
        top = row - page + 1;
      break;
  }
  verticalScrollBar()->setValue(top);

  // Measured from the start of the columns, as the bar's value is. For a column wider than the
  // viewport the left edge wins: from 100 to 500 in 300 pixels, the smaller of 100 and 500 - 300 =
  // 200 is 100.
  const int left = header_->sectionPosition(index.column());
  const int right = left + header_->sectionSize(index.column());
  QScrollBar* across = horizontalScrollBar();
  if (left < across->value())
    across->setValue(left);
  else if (right > across->value() + viewport()->width())
    across->setValue(std::min(left, right - viewport()->width()));
}

QModelIndex CommandListView::indexAt(const QPoint& point) const {
  // Without the test for a negative y, -5 / 20 would round to 0 and name the top row.
  if (!model() || point.y() < 0) return {};
  const int row = topRow() + point.y() / rowHeight_;
  const int column = header_->logicalIndexAt(point.x());
  if (row >= rowCount() || column < 0) return {};
  return model()->index(row, column, rootIndex());
}

QModelIndex CommandListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
  const int rows = rowCount();
  const int columns = header_->count();
  if (rows == 0 || columns == 0) return {};
  const QModelIndex current = currentIndex();
  if (!current.isValid() && place_ < 0) return model()->index(0, 0, rootIndex());
  // A kept place lies between two rows: one step down reaches the row below it.
  const int below = current.isValid() ? 1 : 0;
  int row = current.isValid() ? current.row() : place_;
  int column = current.isValid() ? current.column() : 0;
  switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
      --row;
      break;
    case MoveDown:
    case MoveNext:
      row += below;
      break;
    case MovePageUp:
      row -= rowsPerPage();
      break;
    case MovePageDown:
      row += rowsPerPage() - 1 + below;
      break;
    // As in a list box, Home and End go to the first and the last row.
    case MoveHome:
      row = 0;
      break;
    case MoveEnd:
      row = rows - 1;
      break;
    case MoveLeft:
      --column;
      break;
    case MoveRight:
      ++column;
      break;
  }
  return model()->index(std::clamp(row, 0, rows - 1), std::clamp(column, 0, columns - 1), rootIndex());
}

int CommandListView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int CommandListView::verticalOffset() const { return topRow() * rowHeight_; }

bool CommandListView::isIndexHidden(const QModelIndex&) const { return false; }

void CommandListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  const int rows = rowCount();
  const int columns = header_->count();
  if (rows == 0 || columns == 0) return;
  const QRect area = rect.normalized();
  // The rectangle may reach outside the cells, so its edges are brought to the nearest one: an
  // edge below the last row counts as that row, and one right of the columns as the last column.
  auto rowAt = [&](int y) { return std::clamp(topRow() + std::max(0, y) / rowHeight_, 0, rows - 1); };
  auto columnAt = [&](int x) {
    const int column = header_->logicalIndexAt(x);
    return column >= 0 ? column : (x < 0 ? 0 : columns - 1);
  };
  const QModelIndex from = model()->index(rowAt(area.top()), columnAt(area.left()), rootIndex());
  const QModelIndex to = model()->index(rowAt(area.bottom()), columnAt(area.right()), rootIndex());
  selectionModel()->select(QItemSelection(from, to), command);
}

// A click on the empty space below the rows leaves the selection and the
// current row as they were; the base view would clear the selection when the
// button comes up.
QItemSelectionModel::SelectionFlags CommandListView::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const {
  if (!index.isValid() && event &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
       event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseMove))
    return QItemSelectionModel::NoUpdate;
  return QAbstractItemView::selectionCommand(index, event);
}

QRegion CommandListView::visualRegionForSelection(const QItemSelection& selection) const {
  const int first = topRow();
  // One more than the whole rows, so that a row partly in sight at the bottom is included. Longer
  // ranges are cut to this, which keeps the region small however far they reach.
  const int last = first + rowsPerPage();
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    if (range.parent() != rootIndex()) continue;
    const int top = std::max(range.top(), first);
    const int bottom = std::min(range.bottom(), last);
    if (top > bottom) continue;
    const int left = header_->sectionViewportPosition(range.left());
    const int right = header_->sectionViewportPosition(range.right()) + header_->sectionSize(range.right());
    region += QRect(left, (top - first) * rowHeight_, right - left, (bottom - top + 1) * rowHeight_);
  }
  return region;
}

void CommandListView::initViewItemOption(QStyleOptionViewItem* option) const {
  QAbstractItemView::initViewItemOption(option);
  // A selected row is highlighted from edge to edge, as in a table.
  option->showDecorationSelected = true;
}

void CommandListView::updateGeometries() {
  // Setting the margins resizes the viewport, which comes back here.
  if (inGeometryUpdate_) return;
  inGeometryUpdate_ = true;
  const int headerHeight = header_->isHidden() ? 0 : header_->sizeHint().height();
  setViewportMargins(0, headerHeight, 0, 0);
  // Read after the margins are set, as they have just moved the viewport; the header then fills
  // the strip above it.
  const QRect area = viewport()->geometry();
  header_->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);

  updateRowRange();
  horizontalScrollBar()->setSingleStep(20);
  horizontalScrollBar()->setPageStep(area.width());
  horizontalScrollBar()->setRange(0, std::max(0, header_->length() - area.width()));
  header_->setOffset(horizontalScrollBar()->value());
  QAbstractItemView::updateGeometries();
  inGeometryUpdate_ = false;
}

// The vertical distance counts rows, not pixels, so the viewport is repainted rather than shifted
// by it.
void CommandListView::scrollContentsBy(int dx, int) {
  if (dx != 0) header_->setOffset(horizontalScrollBar()->value());
  viewport()->update();
}

void CommandListView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const int rows = rowCount();
  const QRect area = event->rect();
  // Rows come from the exposed rectangle: with row 40 on top and rows of 20, y from 30 to 69
  // covers rows 41 to 43. With no rows, last is -1 and the loop doesn't run.
  const int first = topRow() + std::max(0, area.top()) / rowHeight_;
  const int last = std::min(rows - 1, topRow() + area.bottom() / rowHeight_);
  for (int row = first; row <= last; ++row)
    for (int column = 0; column < header_->count(); ++column) {
      const QModelIndex index = model()->index(row, column, rootIndex());
      if (visualRect(index).intersects(area)) paintCell(painter, index);
    }
  paintGrid(painter, rows, area);
}

void CommandListView::paintCell(QPainter& painter, const QModelIndex& index) {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index).adjusted(0, 0, -kGridLine, -kGridLine);
  if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
  if (index == currentIndex() && (hasFocus() || viewport()->hasFocus())) option.state |= QStyle::State_HasFocus;
  if (!(model()->flags(index) & Qt::ItemIsEnabled)) option.state &= ~QStyle::State_Enabled;
  option.palette.setCurrentColorGroup(option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled);
  // The panel goes first, as it fills the highlight that the delegate then draws over.
  style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
  itemDelegateForIndex(index)->paint(&painter, option, index);
}

void CommandListView::paintGrid(QPainter& painter, int rows, const QRect& area) {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QColor color = static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
  painter.setPen(color);
  // The grid ends with the last row and the last column. An empty list gives (0 - 0) * rowHeight_
  // - 1 = -1 and draws nothing.
  const int bottom = std::min(area.bottom(), (rows - topRow()) * rowHeight_ - 1);
  const int right = std::min(area.right(), header_->length() - horizontalOffset() - 1);
  if (bottom < 0 || right < 0) return;
  // Starts at the bottom pixel of the row the area begins in: for a top of 30 and rows of 20 that
  // is 30 - 10 + 20 - 1 = 39.
  for (int y = area.top() - area.top() % rowHeight_ + rowHeight_ - 1; y <= bottom; y += rowHeight_)
    painter.drawLine(area.left(), y, right, y);
  for (int column = 0; column < header_->count(); ++column) {
    const int x = header_->sectionViewportPosition(column) + header_->sectionSize(column) - 1;
    if (x >= area.left() && x <= area.right()) painter.drawLine(x, area.top(), x, bottom);
  }
}

void CommandListView::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    emit editKeyPressed();
  } else if (plain && event->key() == Qt::Key_Delete) {
    emit deleteKeyPressed();
  } else if (event->matches(QKeySequence::Copy) && currentIndex().isValid()) {
    // A copied cell is its whole text; the shown one may be cut.
    QGuiApplication::clipboard()->setText(currentIndex().data(Qt::EditRole).toString());
  } else {
    return QAbstractItemView::keyPressEvent(event);
  }
  event->accept();
}

// The base view makes a row current when the focus comes to a list without
// one; a kept place is where the keys go on from instead.
void CommandListView::focusInEvent(QFocusEvent* event) {
  if (currentIndex().isValid() || place_ < 0) return QAbstractItemView::focusInEvent(event);
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void CommandListView::changeEvent(QEvent* event) {
  QAbstractItemView::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  // The same sum as in the constructor. It must precede updateGeometries(), which works out the
  // rows per page from it.
  rowHeight_ = fontMetrics().height() + 6;
  updateGeometries();
  viewport()->update();
}

// Screen readers follow the current cell and the selection through these;
// the rows' arrival and departure are told by the base view.
void CommandListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
  if (current.isValid()) place_ = -1;
  if (hasFocus()) notifyAccessibility(QAccessible::Focus, current);
}

void CommandListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QAbstractItemView::selectionChanged(selected, deselected);
  // One cell stands for the change: with single selection of whole rows the range is one row, and
  // its first cell names it.
  if (!selected.isEmpty()) notifyAccessibility(QAccessible::SelectionAdd, selected.first().topLeft());
  if (!deselected.isEmpty()) notifyAccessibility(QAccessible::SelectionRemove, deselected.first().topLeft());
}

void CommandListView::notifyAccessibility(QAccessible::Event type, const QModelIndex& cell) {
  if (!QAccessible::isActive() || !cell.isValid()) return;
  QAccessibleEvent event(this, type);
  // The number must match the one CommandListTable files its cells under, so both come from
  // commandListChildIndex().
  event.setChild(commandListChildIndex(cell.row(), cell.column(), model()->columnCount(rootIndex())));
  QAccessible::updateAccessibility(&event);
}

}  // namespace vantrell
