// Update: fetches the published update and installs it into the program folder.
#include <QApplication>

#include "core/base/file_size_limit.h"
#include "core/base/program_folder.h"
#include "gui/common/desktop.h"
#include "gui/update/update_window.h"

int main(int argc, char* argv[]) {
  vantrell::failWritesPastTheFileSizeLimit();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Update");
  vantrell::SystemDesktop desktop;
  vantrell::TfrmUpdate frmUpdate(vantrell::UpdateWindowEnvironment{vantrell::programFolder(), desktop});
  QObject::connect(&frmUpdate, &QDialog::finished, &app, &QApplication::quit);
  frmUpdate.show();
  return app.exec();
}
