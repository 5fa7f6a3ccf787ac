#pragma once
// Keys for a button with a drop-down arrow: the arrow's menu is otherwise
// reached only by the mouse.

class QToolButton;

namespace vantrell {

// Alt+Down and F4 on the focused button open its menu, as they open the
// list of a drop-down box.
void openMenuByDropDownKeys(QToolButton& button);

}  // namespace vantrell
