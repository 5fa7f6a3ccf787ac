// The floors of the start-up benchmark: Qt Widgets programs that show their
// window and leave at the first turn of the event loop.
//
// With no argument, the fair floor: what any editor window of this kind must
// show, a main window with a menu bar of four menus and a table with three
// column header texts. With "--empty-window", the naive floor: one empty
// window, the least any Qt Widgets program does to show something.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<QWidget> editorLikeWindow() {
  auto window = std::make_unique<QMainWindow>();
  const char* menus[][4] = {{"&File", "&New", "&Open", "&Save"},
                            {"&Edit", "&Add", "&Edit", "&Delete"},
                            {"Language", "English", nullptr, nullptr},
                            {"&Help", "&Contents", "&About...", nullptr}};
  for (const auto& items : menus) {
    QMenu* menu = window->menuBar()->addMenu(items[0]);
    for (int i = 1; i < 4 && items[i]; ++i) menu->addAction(items[i]);
  }
  auto* model = new QStandardItemModel(0, 3, window.get());
  model->setHorizontalHeaderLabels({"Description", "Program File", "Parameters"});
  auto* table = new QTableView(window.get());
  table->setModel(model);
  window->setCentralWidget(table);
  return window;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const bool empty = argc > 1 && std::strcmp(argv[1], "--empty-window") == 0;
  std::unique_ptr<QWidget> window = empty ? std::make_unique<QWidget>() : editorLikeWindow();
  window->resize(784, 365);
  window->show();
  QTimer::singleShot(0, &app, &QApplication::quit);
  return app.exec();
}
