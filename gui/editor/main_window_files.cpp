// The main window's file commands: Save and Open through the format
// plug-ins, and the recent-files menu.
#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "core/base/atomic_file.h"
#include "core/base/profile_file.h"
#include "core/localisation/message.h"
#include "core/plugins/plugin_host.h"
#include "gui/common/desktop.h"
#include "gui/common/qt_text.h"
#include "gui/editor/header_frame.h"
#include "gui/editor/main_window.h"

namespace vantrell {
namespace {

// Keeps the window painted while plug-ins are searched; user input waits, so
// no second command can start in the middle of this one.
void pumpEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// The plug-ins of one kind; those left out are named in one error box, so the
// user learns why a format is missing while every other plug-in still works.
PluginSearch searchPluginsShowingWarnings(const EditorEnvironment& env, QWidget* owner, PluginKind kind) {
  PluginSearch search = searchPlugins(env.programFolder, kind, pumpEvents);
  if (!search.warnings.empty()) {
    std::string message;
    for (const auto& warning : search.warnings) message.append(message.empty() ? "" : "\n").append(warning);
    env.desktop.showError(owner, toQt(message));
  }
  return search;
}

// Whether two paths name one file, which need not exist yet.
bool namesTheSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  const std::filesystem::path first = std::filesystem::weakly_canonical(a, ec);
  if (ec) return false;
  const std::filesystem::path second = std::filesystem::weakly_canonical(b, ec);
  return !ec && first == second;
}

}  // namespace

SaveResult TfrmMain::save() {
  SaveResult result = SaveResult::Failed;
  run([&] { result = saveOrThrow(); });
  return result;
}

SaveResult TfrmMain::saveOrThrow() {
  const PluginSearch search = searchPluginsShowingWarnings(env_, this, PluginKind::Export);
  defaultFilterIndex_ = search.defaultFilterIndex.value_or(defaultFilterIndex_);
  const auto choice = env_.desktop.chooseFileToSave(
      this, {toQt(LoadResString(res::kSaveDialogTitle)), toQt(search.filter), defaultFilterIndex_, documentFileName_});
  if (!choice) return SaveResult::Cancelled;
  // A list saved there would be gone at the next start.
  if (namesTheSameFile(choice->path, leftoverExecuteFile())) throw Message(res::kEditorsOwnFile, {choice->path.string()});
  const auto plugin = pluginForFilter(env_.programFolder, search, choice->filterIndex, PluginKind::Export);
  // The increment as a number: what its text says, or its lower bound 1.
  const std::int32_t increment = parseProfileInteger(document_.header().increment).value_or(1);
  // Refused here for every plug-in, as the shipped ones refuse it: what a
  // plug-in reports itself reaches the window only as the text it wrote.
  requireReplaceable(choice->path);
  saveWithPlugin(plugin, choice->path.string(), document_, increment);
  document_.setUnsavedChanges(false);
  documentFileName_ = QString::fromStdString(choice->path.string());
  return SaveResult::Saved;
}

void TfrmMain::open1Click() {
  if (!settleUnsavedChanges()) return;
  const PluginSearch search = searchPluginsShowingWarnings(env_, this, PluginKind::Import);
  defaultFilterIndex_ = search.defaultFilterIndex.value_or(defaultFilterIndex_);
  const auto choice = env_.desktop.chooseFileToOpen(
      this, {toQt(LoadResString(res::kOpenDialogTitle)), toQt(search.filter), defaultFilterIndex_, openFileName_});
  if (!choice) return;
  openFileName_ = QString::fromStdString(choice->path.string());
  openWith(pluginForFilter(env_.programFolder, search, choice->filterIndex, PluginKind::Import), choice->path.string());
}

void TfrmMain::openRecent(const RecentFile& entry) {
  if (!settleUnsavedChanges()) return;
  const std::filesystem::path plugin = env_.programFolder / entry.importPlugin;
  if (!std::filesystem::exists(plugin)) throw Message(res::kImportPluginGone, {entry.importPlugin, entry.path});
  openWith(plugin, entry.path);
}

void TfrmMain::openWith(const std::filesystem::path& plugin, const std::string& fileName) {
  openWithPlugin(plugin, fileName, document_);
  frameVantrell1_->showHeader(document_.header());
  if (recentFiles_.add({fileName, plugin.filename().string()})) rebuildRecentMenu();
  document_.setUnsavedChanges(false);
  documentFileName_ = QString::fromStdString(fileName);
}

void TfrmMain::rebuildRecentMenu() {
  for (QAction* action : recentActions_) delete action;
  recentActions_.clear();
  int number = 0;
  for (const RecentFile& entry : recentFiles_.entries()) {
    // "&" in a path is a path's, not the mark of a shortcut letter.
    auto* action = new QAction(QString("&%1 %2").arg(++number).arg(toQt(entry.path).replace('&', "&&")), File1_);
    action->setObjectName(QString("MRUItem%1").arg(number));
    File1_->insertAction(N4_, action);
    connect(action, &QAction::triggered, this, [this, entry] { run([this, entry] { openRecent(entry); }); });
    recentActions_.push_back(action);
  }
  N4_->setVisible(!recentActions_.empty());
}

}  // namespace vantrell
