#pragma once
// Window frames for dialogs of one fixed size.

class QDialog;

namespace vantrell {

// Asks the window manager for a title bar without minimise and maximise
// buttons, and with a close button only when `closeButton` is set. The
// dialog's size must be fixed by its caller (setFixedSize or its layout).
void useFixedDialogFrame(QDialog& dialog, bool closeButton);

}  // namespace vantrell
