#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/file_size_limit.h"
#include "core/base/program_folder.h"
#include "gui/common/desktop.h"
#include "gui/editor/editor_windows.h"

int main(int argc, char* argv[]) {
  vantrell::failWritesPastTheFileSizeLimit();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vantrell.cmd Creator");

  const QSize screen = QGuiApplication::primaryScreen()->size();
  vantrell::SystemDesktop desktop;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // From the file system, not from Qt: a folder name that is no UTF-8 would
  // come back from Qt as an empty name.
  std::filesystem::path programFile;
  try {
    programFile = vantrell::programFile();
  } catch (const std::exception& error) {
    desktop.showError(nullptr, QString::fromStdString(error.what()));
    return 1;
  }
  vantrell::EditorWindows windows(vantrell::EditorEnvironment{
      programFile.parent_path(), desktop, {screen.width(), screen.height()}, std::move(arguments), programFile});
  windows.frmMain.show();

  // Start-up measurement: leave at the first turn of the event loop.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--exit-after-show") == 0) QTimer::singleShot(0, &app, &QApplication::quit);
  return app.exec();
}
