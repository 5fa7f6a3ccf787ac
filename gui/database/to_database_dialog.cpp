/*
 * Collects the form into a record and stores it through a connection that lives only for that one
 * call, so the database is not held open while the user types.
 */
#include "gui/database/to_database_dialog.h"

#include <QLineEdit>

#include "core/database/database_connection.h"
#include "core/database/database_table.h"
#include "gui/common/qt_text.h"

namespace vantrell {

TfrmToDatabase::TfrmToDatabase(DatabaseDialogEnvironment environment, QWidget* parent)
    : ProgramDialog(std::move(environment), settings::Dialog::ToDatabase, "frmToDatabase", "Add to Database",
                    namedField<QLineEdit>("edProgramName"), parent),
      edProgramName_(findChild<QLineEdit*>("edProgramName")),
      connectionString_(programDatabaseConnectionString(databaseFile(), AccessMode::ReadWrite)) {}

ProgramRecord TfrmToDatabase::program() const { return fieldsWithName(fromQt(edProgramName_->text())); }

void TfrmToDatabase::storeProgram() {
  // Locals are destroyed in reverse order, the table before its connection, also when an exception
  // leaves.
  DatabaseConnection ADOConnection1(connectionString_);
  DatabaseTable tblPrograms(programs::kTable);
  ADOConnection1.open();
  tblPrograms.open(ADOConnection1);
  // Unqualified, the name would find this member instead of the free function.
  vantrell::storeProgram(tblPrograms, program());
}

}  // namespace vantrell
