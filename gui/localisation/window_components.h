#pragma once
// The bridge between a window's real Qt widgets and the published-property
// model the language engine translates: every named widget, menu and action
// of the window becomes a component owned by the window (or by the frame it
// sits in), under its object name, with the class name and the published
// properties of the control it stands for (Caption, Hint, Text, Items,
// Columns, Left, Top, Width, Height, Visible, Enabled, Checked, Font...).
//
// Window and frame classes keep their own class names (TfrmMain,
// TframeVantrell, ...), which is what a language file's sections name.

#include <QObject>
#include <QPointer>

#include <memory>

#include "core/localisation/components.h"
#include "core/localisation/polyglot.h"

class QWidget;

namespace vantrell {

// The component tree of one window, built from its widgets as they are now.
std::unique_ptr<Component> windowComponents(QWidget* window);

// A window's translator: built when the window is, it translates the window
// at once and after every change of language. It lives as long as the window.
class WindowTranslation : public QObject {
  Q_OBJECT
 public:
  WindowTranslation(QWidget* window, TbsPolyglotManager* manager);
  ~WindowTranslation() override;

  Component& root() { return *root_; }
  TbsPolyglotTranslator& translator() { return translator_; }

 private:
  std::unique_ptr<Component> root_;
  TbsPolyglotTranslator translator_;
};

// Creates the translator of a window whose building is done and translates it.
WindowTranslation* translateWindow(QWidget* window, TbsPolyglotManager* manager);

}  // namespace vantrell
