#pragma once
// One editor run in its own program folder, with scripted answers, and the
// helpers that drive its windows.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

#include "gui/common/qt_text.h"
#include "gui/editor/command_list_view.h"
#include "gui/editor/editor_windows.h"
#include "tests/common/temp_dir.h"
#include "tests/gui/common/scripted_desktop.h"

namespace vantrell::test {

const QString kSaveQuestion = "You have unsaved changes in this file. Do you want to save them now?";
constexpr settings::ScreenSize kScreen{1280, 800};
// The built editor stands for the running program in the About box.
inline const std::filesystem::path kEditorFile = std::filesystem::path(VANTRELL_PROGRAM_DIR) / "Vantrell";

// One editor run in its own program folder.
struct Editor {
  explicit Editor(std::string_view settingsFile = {}, std::vector<std::string> arguments = {}) {
    if (!settingsFile.empty()) test::writeFile(folder / "Vantrell.ini", settingsFile);
    // As in the program folder we ship, the interface language comes from English.lng.
    std::filesystem::copy_file(std::filesystem::path(VANTRELL_PROGRAM_DIR) / "English.lng", folder / "English.lng");
    windows = std::make_unique<EditorWindows>(
        EditorEnvironment{folder.path(), desktop, kScreen, std::move(arguments), kEditorFile});
  }

  TfrmMain& main() { return windows->frmMain; }
  TfrmAdd& add() { return *windows->frmAdd; }
  CommandListView* list() { return main().findChild<CommandListView*>("lvProg"); }
  QAction* action(const char* name) { return main().findChild<QAction*>(name); }
  template <typename T>
  T* control(const char* name) {
    T* found = main().findChild<T*>(name);
    if (!found) qFatal("no control %s", name);
    return found;
  }
  std::string settingsText() { return test::readFile(folder / "Vantrell.ini"); }

  int rows() { return static_cast<int>(main().document().rowCount()); }
  CommandRow row(int i) { return main().document().row(static_cast<std::size_t>(i)).toRow(); }
  void select(int row) { list()->selectRow(row); }
  int selected() {
    const auto rows = list()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
  }
  QString fieldText(const char* name) {
    if (auto* edit = add().findChild<QLineEdit*>(name, Qt::FindDirectChildrenOnly)) return edit->text();
    return add().findChild<QComboBox*>(name)->currentText();
  }

  // Presses the Add button face; the dialog is filled and answered while it is shown.
  void clickAdd(const CommandRow& fields, bool confirm = true) {
    answerDialog([fields](TfrmAdd& dialog) { dialog.showFields(fields); }, confirm);
    QTest::mouseClick(control<QToolButton>("bttnAdd"), Qt::LeftButton, {}, QPoint(10, 10));
  }

  void answerDialog(std::function<void(TfrmAdd&)> fill, bool confirm) {
    whileDialogShows([this, fill, confirm] {
      QVERIFY(add().isVisible());
      seenCaption = add().windowTitle();
      seenButton = add().findChild<QPushButton*>("bttnAdd")->text();
      seenFields = add().fields();
      fill(add());
      add().findChild<QPushButton*>(confirm ? "bttnAdd" : "Button1")->click();
    });
  }

  // Runs steps once the dialog is up; a failed check still ends the dialog
  // so the test reports instead of hanging.
  void whileDialogShows(std::function<void()> steps) { whileShown(add(), std::move(steps)); }

  // Steps for a dialog that is not up when they run, or that never comes up
  // before the editor goes, fail the test: their checks must not be passed
  // over unseen.
  void whileShown(QDialog& dialog, std::function<void()> steps) {
    ++stepsWaiting;
    QTimer::singleShot(0, &dialog, [this, &dialog, steps] {
      --stepsWaiting;
      QVERIFY2(dialog.isVisible(), "the dialog the steps were for is not showing");
      steps();
      if (dialog.isVisible()) dialog.reject();
    });
  }
  ~Editor() {
    if (stepsWaiting > 0 && !QTest::currentTestFailed())
      QTest::qFail("the dialog the steps were for never showed", __FILE__, __LINE__);
  }

  int stepsWaiting = 0;
  TempDir folder;
  ScriptedDesktop desktop;
  std::unique_ptr<EditorWindows> windows;
  QString seenCaption;
  QString seenButton;
  CommandRow seenFields;
};

}  // namespace vantrell::test
