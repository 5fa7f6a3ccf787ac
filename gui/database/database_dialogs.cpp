/*
 * Each constructor only sets an object name and a window title, adding no child widgets or
 * connections.
 */
#include "gui/database/database_dialogs.h"

namespace vantrell {

TfrmFromDatabase::TfrmFromDatabase(QWidget* parent) : QDialog(parent) {
  setObjectName("frmFromDatabase");
  setWindowTitle("Add from Database");
}

TfrmToDatabase::TfrmToDatabase(QWidget* parent) : QDialog(parent) {
  setObjectName("frmToDatabase");
  setWindowTitle("Add to Database");
}

}  // namespace vantrell
