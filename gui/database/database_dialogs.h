#pragma once
// The two program-database dialogs. They exist from start-up so the editor
// can address them; their content arrives with the program database.

#include <QDialog>

namespace vantrell {

class TfrmFromDatabase : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmFromDatabase(QWidget* parent = nullptr);
};

class TfrmToDatabase : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmToDatabase(QWidget* parent = nullptr);
};

}  // namespace vantrell
