#pragma once
// The editor's five windows, created once in their fixed order and kept for
// the whole run: the main window first, since the others read from it.

#include <memory>

#include "core/localisation/polyglot.h"
#include "gui/about/about_box.h"
#include "gui/database/from_database_dialog.h"
#include "gui/database/to_database_dialog.h"
#include "gui/editor/add_dialog.h"
#include "gui/editor/deferred_window.h"
#include "gui/editor/main_window.h"

namespace vantrell {

inline DatabaseDialogEnvironment databaseDialogs(const EditorEnvironment& editor) {
  return DatabaseDialogEnvironment{editor.programFolder, editor.desktop, editor.primaryScreen};
}

// The main window comes first and is shown without waiting for the four
// dialogs: each is made, in the fixed order, once the main window has been
// painted and the program has nothing else to do, or as soon as something
// reaches it before then. The main window owns them as their Qt parent: they
// are deleted with it, and the handles here only name them.
struct EditorWindows {
  explicit EditorWindows(EditorEnvironment environment)
      : bsCorePolyglot(TbsCorePolyglot::GetCorePolyglot()
                           ? nullptr
                           : std::make_unique<TbsCorePolyglot>(environment.programFolder)),
        frmMain(std::move(environment)),
        frmAdd([this] {
          auto* dialog = new TfrmAdd(&frmMain);
          frmMain.addDialogMade(*dialog);
          return translated(dialog);
        }),
        AboutBox([this] {
          return translated(new TAboutBox({frmMain.programVersion(), frmMain.environment().programFile,
                                           frmMain.environment().programFolder, frmMain.environment().desktop},
                                          &frmMain));
        }),
        frmFromDatabase(
            [this] { return translated(new TfrmFromDatabase(databaseDialogs(frmMain.environment()), &frmMain)); }),
        frmToDatabase(
            [this] { return translated(new TfrmToDatabase(databaseDialogs(frmMain.environment()), &frmMain)); }) {
    frmMain.setDialogs(frmAdd, AboutBox, frmFromDatabase, frmToDatabase);
    QObject::connect(
        &frmMain, &TfrmMain::firstPainted, &frmMain,
        [this] {
          frmAdd.get();
          AboutBox.get();
          frmFromDatabase.get();
          frmToDatabase.get();
        },
        Qt::QueuedConnection);
  }

  // The language engine's core exists before any window and outlives them
  // all; a second set of windows in the same process shares the first one's.
  std::unique_ptr<TbsCorePolyglot> bsCorePolyglot;
  TfrmMain frmMain;
  DeferredWindow<TfrmAdd> frmAdd;
  DeferredWindow<TAboutBox> AboutBox;
  DeferredWindow<TfrmFromDatabase> frmFromDatabase;
  DeferredWindow<TfrmToDatabase> frmToDatabase;

 private:
  template <typename Dialog>
  Dialog* translated(Dialog* dialog) {
    frmMain.translateDialog(dialog);
    return dialog;
  }
};

}  // namespace vantrell
