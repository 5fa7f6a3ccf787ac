#pragma once
// The command rows as the list view shows them: a live view of the document.

#include <QAbstractTableModel>

#include "core/document/document.h"

namespace vantrell {

class CommandListModel : public QAbstractTableModel, private RowObserver {
  Q_OBJECT
 public:
  explicit CommandListModel(Document& document, QObject* parent = nullptr);
  ~CommandListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Column captions can be replaced (a language file does).
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

 private:
  void rowsAboutToBeInserted(std::size_t first, std::size_t count) override;
  void rowsInserted() override;
  void rowAboutToBeRemoved(std::size_t row) override;
  void rowRemoved() override;
  void rowAboutToMove(std::size_t from, std::size_t to) override;
  void rowMoved() override;
  void rowChanged(std::size_t row) override;
  void rowsAboutToBeReset() override;
  void rowsReset() override;

  Document& document_;
  QString captions_[3] = {"Description", "Program File", "Parameters"};
};

}  // namespace vantrell
