/*
 * Opens a tool button's menu from the keyboard through an event filter that the button owns, so
 * the filter lives as long as it does.
 */
#include "gui/common/drop_down_keys.h"

#include <QKeyEvent>
#include <QToolButton>

namespace vantrell {
namespace {

class DropDownKeys : public QObject {
 public:
  explicit DropDownKeys(QToolButton& button) : QObject(&button), button_(button) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Down on the numeric keypad carries this extra flag and should count too.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool dropDown = (key->key() == Qt::Key_Down && modifiers == Qt::AltModifier) ||
                          (key->key() == Qt::Key_F4 && modifiers == Qt::NoModifier);
    // Without a menu the key goes on to the button as usual.
    if (!dropDown || !button_.menu()) return false;
    button_.showMenu();
    return true;
  }

 private:
  QToolButton& button_;
};

}  // namespace

void openMenuByDropDownKeys(QToolButton& button) { button.installEventFilter(new DropDownKeys(button)); }

}  // namespace vantrell
