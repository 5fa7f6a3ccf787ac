#pragma once
// "Add from Database": pick a known program by name; its stored fields fill
// the dialog and may be edited before the editor turns them into rows.
// Every entry of the name box stands for its own record, so of two programs
// of one name each entry shows its own.

#include <chrono>
#include <vector>

#include "core/database/database_connection.h"
#include "core/database/database_table.h"
#include "gui/database/program_dialog.h"

class QComboBox;
class QStringListModel;

namespace vantrell {

class TfrmFromDatabase : public ProgramDialog {
  Q_OBJECT
 public:
  explicit TfrmFromDatabase(DatabaseDialogEnvironment environment, QWidget* parent = nullptr);

  // Opens the read-only connection, then the table. Raises DatabaseError;
  // nothing stays open after a failure.
  void openDatabase();
  // Closes the table, then the connection.
  void closeDatabase();

  // What "&Add" turns into rows: the name box's text and the fields.
  ProgramRecord chosenProgram() const;
  // True once the name box lists every name of this showing.
  bool namesListed() const { return namesListed_; }
  // The longest the window goes without answering while the names are read;
  // with none it answers between every few hundred names, however fast they come.
  void setLongestWait(std::chrono::milliseconds wait) { longestWait_ = wait; }

 signals:
  void namesFilled();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fillNames();
  void cmbProgramChange();
  bool locateChosen();

  QComboBox* cmbProgram_;
  QStringListModel* names_;
  // The record of each entry of names_, row for row.
  std::vector<RecordPlace> places_;
  DatabaseConnection ADOConnection1_;
  DatabaseTable tblPrograms_;
  bool namesListed_ = false;
  std::chrono::milliseconds longestWait_{15};
};

}  // namespace vantrell
