// Update: fetches the published update and installs it into the program folder.
#include <QApplication>

#include <exception>
#include <filesystem>

#include "core/base/file_size_limit.h"
#include "core/base/program_folder.h"
#include "gui/common/desktop.h"
#include "gui/update/update_window.h"

int main(int argc, char* argv[]) {
  vantrell::failWritesPastTheFileSizeLimit();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Update");
  vantrell::SystemDesktop desktop;
  std::filesystem::path programFolder;
  try {
    programFolder = vantrell::programFolder();
  } catch (const std::exception& error) {
    desktop.showError(nullptr, QString::fromStdString(error.what()));
    return 1;
  }
  vantrell::TfrmUpdate frmUpdate(vantrell::UpdateWindowEnvironment{programFolder, desktop});
  QObject::connect(&frmUpdate, &QDialog::finished, &app, &QApplication::quit);
  frmUpdate.show();
  return app.exec();
}
