#include "gui/common/fixed_dialog.h"

#include <QDialog>

namespace vantrell {

void useFixedDialogFrame(QDialog& dialog) {
  // Without CustomizeWindowHint the window manager chooses the buttons, and
  // many add minimise and maximise to every dialog. The close button stays:
  // without it Qt leaves the frame's decorations to the window manager, and
  // some then show every button.
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

}  // namespace vantrell
