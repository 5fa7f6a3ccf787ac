#pragma once
// Sizes that settings and language files ask windows for. A window larger
// than the desktop shows nothing more, but its drawing memory grows with it:
// gigabytes, and many seconds to show, at the sizes a file can ask for.

#include <QSize>

class QWidget;

namespace vantrell {

// The size for a widget; a window gets at most the desktop's available size.
QSize sizeWithinDesktop(const QWidget& widget, int width, int height);

}  // namespace vantrell
