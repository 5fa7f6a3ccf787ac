#pragma once
// The editor's main window: header, command list, buttons and menus, and the
// commands of the File and Help menus.

#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/document/document.h"
#include "core/document/recent_files.h"
#include "core/localisation/polyglot.h"
#include "core/settings/settings.h"
#include "gui/editor/deferred_window.h"
#include "gui/localisation/qt_texts.h"

class QAction;
class QMenu;
class QToolButton;

namespace vantrell {

class CommandListModel;
class CommandListView;
class Desktop;
class TAboutBox;
class TframeVantrell;
class TfrmAdd;
class TfrmFromDatabase;
class TfrmToDatabase;

struct EditorEnvironment {
  std::filesystem::path programFolder;
  Desktop& desktop;
  settings::ScreenSize primaryScreen;
  // The command line after the program name; batch files among it are read
  // when the window is first shown.
  std::vector<std::string> arguments = {};
  // The running program's own file, the first row of the About box's list.
  std::filesystem::path programFile = {};
};

enum class SaveResult { Saved, Cancelled, Failed };

class TfrmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfrmMain(EditorEnvironment environment);
  ~TfrmMain() override;

  void setDialogs(DeferredWindow<TfrmAdd> frmAdd, DeferredWindow<TAboutBox> aboutBox,
                  DeferredWindow<TfrmFromDatabase> fromDatabase, DeferredWindow<TfrmToDatabase> toDatabase);
  // Hears the help button of the Add/Edit dialog once it is made.
  void addDialogMade(TfrmAdd& frmAdd);

  const QString& programVersion() const { return programVersion_; }
  const EditorEnvironment& environment() const { return env_; }
  TbsPolyglotManager& bsPolyglotManager1() { return bsPolyglotManager1_; }
  // Translates a dialog built after this window, now and at every change of language.
  void translateDialog(QWidget* dialog);
  Document& document() { return document_; }
  bool unsavedChanges() const { return document_.unsavedChanges(); }

 signals:
  // The window has been painted for the first time: work that must not delay
  // the first show can start.
  void firstPainted();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildWindow();
  void buildMenus();
  void formCreate();
  void formShow();
  void setUpLanguage();
  void buildLanguageMenu();
  void languageItemsClick(QAction* item);

  void bttnAddClick();
  void actEditExecute();
  void actDeleteExecute();
  void actDuplicateExecute();
  void actUpExecute();
  void actDownExecute();
  void actUpDownUpdate();
  void newDocument();
  void contents1Click();
  void updatedatabase1Click();
  void about1Click();
  void database1Click();
  void todatabase1Click();
  SaveResult save();
  SaveResult saveOrThrow();
  // The batch file an earlier run may have left, deleted at every start.
  std::filesystem::path leftoverExecuteFile() const { return env_.programFolder / "Execute.cmd"; }
  void open1Click();
  void openRecent(const RecentFile& entry);
  // Loads through the plug-in, then replaces the list and header; on any
  // failure the document stays as it was.
  void openWith(const std::filesystem::path& plugin, const std::string& fileName);
  void rebuildRecentMenu();

  // Asks the save question when there are unsaved changes; false when the
  // work must be kept (the question was dismissed, or the save failed or was
  // cancelled) and the command must not go on.
  bool settleUnsavedChanges();
  void showHeader(const DocumentHeader& header);
  void applyPlacement(const settings::Placement& placement);
  void writeSettings();
  std::optional<std::size_t> selectedRow() const;
  void selectRow(std::size_t row);
  // Shows the compiled help file (relative to the program folder), or the
  // HTML guide where nothing shows compiled help.
  void helpFile(const std::filesystem::path& compiled);
  // Runs a command; an error escaping it is shown in the standard error box.
  void run(const std::function<void()>& command);

  EditorEnvironment env_;
  TbsPolyglotManager bsPolyglotManager1_;
  // Qt's own texts follow the language the manager chooses.
  QtTexts qtTexts_{bsPolyglotManager1_};
  settings::Settings settings_;
  Document document_;
  QString programVersion_;
  bool shown_ = false;
  bool painted_ = false;
  // The filter position the plug-in file dialogs preselect (1-based; 0 none).
  int defaultFilterIndex_ = 0;
  RecentFiles recentFiles_;
  QString openFileName_ = "Vantrell.cmd";
  // The file the document was last opened from or saved to; the save dialog
  // offers it. New forgets it, so another document is never offered a name.
  QString documentFileName_;

  CommandListModel* model_ = nullptr;
  TframeVantrell* frameVantrell1_ = nullptr;
  CommandListView* lvProg_ = nullptr;
  QAction* actEdit_ = nullptr;
  QAction* actDelete_ = nullptr;
  QAction* actDuplicate_ = nullptr;
  QAction* actUp_ = nullptr;
  QAction* actDown_ = nullptr;
  QMenu* PopupMenu1_ = nullptr;
  QMenu* File1_ = nullptr;
  QAction* N4_ = nullptr;
  std::vector<QAction*> recentActions_;

  DeferredWindow<TfrmAdd> frmAdd_;
  DeferredWindow<TAboutBox> aboutBox_;
  DeferredWindow<TfrmFromDatabase> frmFromDatabase_;
  DeferredWindow<TfrmToDatabase> frmToDatabase_;
};

}  // namespace vantrell
