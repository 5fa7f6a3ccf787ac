#pragma once
// The editor's five windows, created once in their fixed order and kept for
// the whole run: the main window first, since the others read from it.

#include <memory>

#include "core/localisation/polyglot.h"
#include "gui/about/about_box.h"
#include "gui/database/from_database_dialog.h"
#include "gui/database/to_database_dialog.h"
#include "gui/editor/add_dialog.h"
#include "gui/editor/main_window.h"

namespace vantrell {

inline DatabaseDialogEnvironment databaseDialogs(const EditorEnvironment& editor) {
  return DatabaseDialogEnvironment{editor.programFolder, editor.desktop, editor.primaryScreen};
}

// The main window owns the four dialogs as their Qt parent: they are deleted
// with it, and the pointers here only name them.
struct EditorWindows {
  explicit EditorWindows(EditorEnvironment environment)
      : bsCorePolyglot(TbsCorePolyglot::GetCorePolyglot()
                           ? nullptr
                           : std::make_unique<TbsCorePolyglot>(environment.programFolder)),
        frmMain(std::move(environment)),
        frmAdd(new TfrmAdd(&frmMain)),
        AboutBox(new TAboutBox({frmMain.programVersion(), frmMain.environment().programFile,
                                frmMain.environment().programFolder, frmMain.environment().desktop},
                               &frmMain)),
        frmFromDatabase(new TfrmFromDatabase(databaseDialogs(frmMain.environment()), &frmMain)),
        frmToDatabase(new TfrmToDatabase(databaseDialogs(frmMain.environment()), &frmMain)) {
    frmMain.setDialogs(frmAdd, AboutBox, frmFromDatabase, frmToDatabase);
    for (QWidget* dialog : {static_cast<QWidget*>(frmAdd), static_cast<QWidget*>(AboutBox),
                            static_cast<QWidget*>(frmFromDatabase), static_cast<QWidget*>(frmToDatabase)})
      frmMain.translateDialog(dialog);
  }

  // The language engine's core exists before any window and outlives them
  // all; a second set of windows in the same process shares the first one's.
  std::unique_ptr<TbsCorePolyglot> bsCorePolyglot;
  TfrmMain frmMain;
  TfrmAdd* const frmAdd;
  TAboutBox* const AboutBox;
  TfrmFromDatabase* const frmFromDatabase;
  TfrmToDatabase* const frmToDatabase;
};

}  // namespace vantrell
