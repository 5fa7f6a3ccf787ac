// The main window's two program-database commands.
#include <QScopeGuard>

#include "core/database/command_rows.h"
#include "gui/database/from_database_dialog.h"
#include "gui/database/to_database_dialog.h"
#include "gui/editor/main_window.h"

namespace vantrell {

// Each command shows its dialog and acts only once it is accepted: one adds the chosen program's
// rows to the document, the other has its dialog store the program.
void TfrmMain::database1Click() {
  frmFromDatabase_->openDatabase();
  // Runs on every way out, after the rows are added, so the chosen program is read before the
  // database closes.
  const auto closeAfterwards = qScopeGuard([this] { frmFromDatabase_->closeDatabase(); });
  if (frmFromDatabase_->exec() != QDialog::Accepted) return;
  addProgramRows(document_, selectedRow(), frmFromDatabase_->chosenProgram());
}

void TfrmMain::todatabase1Click() {
  if (frmToDatabase_->exec() != QDialog::Accepted) return;
  frmToDatabase_->storeProgram();
}

}  // namespace vantrell
