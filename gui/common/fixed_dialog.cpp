#include "gui/common/fixed_dialog.h"

#include <QDialog>

namespace vantrell {

void useFixedDialogFrame(QDialog& dialog, bool closeButton) {
  // Without CustomizeWindowHint the window manager chooses the buttons, and
  // many add minimise and maximise to every dialog.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
  if (closeButton) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  dialog.setWindowFlags(flags);
}

}  // namespace vantrell
