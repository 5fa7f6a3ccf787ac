#include "gui/common/window_size.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace vantrell {

QSize sizeWithinDesktop(const QWidget& widget, int width, int height) {
  if (!widget.isWindow()) return {width, height};
  const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  if (!screen) return {width, height};
  const QSize desktop = screen->availableVirtualGeometry().size();
  return {std::min(width, desktop.width()), std::min(height, desktop.height())};
}

}  // namespace vantrell
