#pragma once
// The command list's view: rows of one height under a column header, one
// whole row selected at a time. It keeps nothing per row (a table view's row
// header keeps a size and a position for every row and walks them all after
// each insert, removal or move), so every list command costs the same at a
// million rows as at ten.

#include <QAbstractItemView>
#include <QAccessible>

class QHeaderView;

namespace vantrell {

class CommandListView : public QAbstractItemView {
  Q_OBJECT
 public:
  explicit CommandListView(QWidget* parent = nullptr);

  QHeaderView* horizontalHeader() const { return header_; }
  int rowHeight() const { return rowHeight_; }

  void setModel(QAbstractItemModel* model) override;
  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

 public slots:
  void selectRow(int row);
  // Leaves no row selected and none current, but the keys that move the
  // current row go on from this row's place: after its removal Down reaches
  // the row that took its place and Up the row above, not the first row.
  void clearKeepingPlace();

 signals:
  // Enter and Delete on the list: the keyboard's way to the row commands, as
  // a double-click is the mouse's.
  void editKeyPressed();
  void deleteKeyPressed();

 protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void initViewItemOption(QStyleOptionViewItem* option) const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  int rowCount() const;
  int topRow() const;
  // Rows that fit whole in the viewport, at least one.
  int rowsPerPage() const;
  void rowsChanged();
  void rowsInsertedAt(int first, int last);
  void updateRowRange();
  void paintCell(QPainter& painter, const QModelIndex& index);
  void paintGrid(QPainter& painter, int rows, const QRect& area);
  void notifyAccessibility(QAccessible::Event event, const QModelIndex& cell);

  QHeaderView* header_;
  int rowHeight_;
  bool inGeometryUpdate_ = false;
  // The row before which the current row stood when it was cleared; -1 when
  // there is no such place.
  int place_ = -1;
};

}  // namespace vantrell
