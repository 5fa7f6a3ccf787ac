// The floor for the start-up benchmark: the least a Qt Widgets program does to
// show one window, leaving at the first turn of the event loop.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(784, 365);
  window.show();
  QTimer::singleShot(0, &app, &QApplication::quit);
  return app.exec();
}
