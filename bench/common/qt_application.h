#pragma once
// The one QApplication of the benchmark binary, made on first use; it draws
// offscreen unless the caller chose a platform.

#include <QApplication>

#include <cstdlib>

namespace vantrell::bench {

inline QApplication& application() {
  static int argc = 1;
  static char name[] = "vantrell_bench";
  static char* argv[] = {name, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Never destroyed: destroyed among the static objects at exit, it would run
  // Qt's clean-up after statics that clean-up uses (the accessibility cache
  // a screen reader fills) were already gone, and crash.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace vantrell::bench
