#pragma once
// Window frames for dialogs of one fixed size.

class QDialog;

namespace vantrell {

// Asks the window manager for a title bar with a close button only: no
// minimise or maximise button. Closing the dialog cancels it. The dialog's
// size must be fixed by its caller (setFixedSize or its layout).
void useFixedDialogFrame(QDialog& dialog);

}  // namespace vantrell
