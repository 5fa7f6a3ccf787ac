#pragma once
// The editor's five windows, created once in their fixed order and kept for
// the whole run: the main window first, since the others read from it.

#include "gui/database/database_dialogs.h"
#include "gui/editor/add_dialog.h"
#include "gui/editor/main_window.h"
#include "gui/about/about_box.h"

namespace vantrell {

struct EditorWindows {
  explicit EditorWindows(EditorEnvironment environment)
      : frmMain(std::move(environment)),
        frmAdd(&frmMain),
        AboutBox(frmMain.programVersion(), &frmMain),
        frmFromDatabase(&frmMain),
        frmToDatabase(&frmMain) {
    frmMain.setDialogs(&frmAdd, &AboutBox, &frmFromDatabase, &frmToDatabase);
  }

  TfrmMain frmMain;
  TfrmAdd frmAdd;
  TAboutBox AboutBox;
  TfrmFromDatabase frmFromDatabase;
  TfrmToDatabase frmToDatabase;
};

}  // namespace vantrell
