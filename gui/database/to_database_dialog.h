#pragma once
// "Add to Database": a new program with its switches and extra commands,
// stored as a further record of the program database.

#include "gui/database/program_dialog.h"

class QLineEdit;

namespace vantrell {

class TfrmToDatabase : public ProgramDialog {
  Q_OBJECT
 public:
  explicit TfrmToDatabase(DatabaseDialogEnvironment environment, QWidget* parent = nullptr);

  ProgramRecord program() const;
  // Opens the read-write connection and the table, stores the fields as a new
  // record, and closes both again, also when storing fails. Raises
  // DatabaseError; a record that failed is not stored.
  void storeProgram();

 private:
  QLineEdit* edProgramName_;
  std::string connectionString_;
};

}  // namespace vantrell
