/*
 * Creates the Qt application before its main window, then runs the event loop until exit.
 */
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Vantrell.cmd Creator");
  QMainWindow window;
  window.setWindowTitle("Vantrell.cmd Creator v" VANTRELL_VERSION);
  window.resize(784, 365);
  window.show();
  return app.exec();
}
