// The main window's language: its manager and translator, the Language menu
// built from the language files of the program folder, and the choice made
// there.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "core/base/ascii_case.h"
#include "core/base/find_file.h"
#include "gui/common/qt_text.h"
#include "gui/editor/header_frame.h"
#include "gui/editor/main_window.h"
#include "gui/localisation/window_components.h"

namespace vantrell {

void TfrmMain::setUpLanguage() {
  run([this] {
    bsPolyglotManager1_.SetLangsDir(".\\");
    bsPolyglotManager1_.SetCurrentLang("English");
    // Messages and dialog texts follow the language as the windows do.
    bsPolyglotManager1_.SetTranslateResourceStrings(true);
    translateWindow(this, &bsPolyglotManager1_);
  });
}

void TfrmMain::translateDialog(QWidget* dialog) {
  run([this, dialog] { translateWindow(dialog, &bsPolyglotManager1_); });
}

void TfrmMain::buildLanguageMenu() {
  QMenu* Language1 = menuBar()->actions().at(2)->menu();
  auto* items = new QActionGroup(menuBar());
  items->setExclusive(true);
  // The menu is built in one go, so one read of the stored language serves every item.
  // A settings file in the Windows code page names a language in those bytes.
  const std::string storedLanguage = toLowerAscii(toUtf8(settings_.readLanguage()));
  TFindFile FindLanguage;
  FindLanguage.setFileMask("*.lng");
  FindLanguage.RecurseDirectories = false;
  FindLanguage.OnFileFound = [&](TFindFile&, const std::string& longFileName, const std::string&, const std::string&,
                                 TFileType, TDateTime, TDateTime, TDateTime, std::uint32_t) {
    const std::string caption =
        longFileName.substr(0, longFileName.size() - std::min<std::size_t>(4, longFileName.size()));
    auto* item = new QAction(toQt(caption), menuBar());
    Language1->addAction(item);
    item->setCheckable(true);
    item->setActionGroup(items);
    if (toLowerAscii(toUtf8(caption)) == storedLanguage) item->setChecked(true);
    connect(item, &QAction::triggered, this, [this, item] { languageItemsClick(item); });
  };
  run([&] { FindLanguage.ExecuteIn(env_.programFolder.string()); });
}

void TfrmMain::languageItemsClick(QAction* item) {
  std::string name = fromQt(item->text());
  if (const auto ampersand = name.find('&'); ampersand != std::string::npos) name.erase(ampersand, 1);
  item->setChecked(true);
  run([this, &name] { bsPolyglotManager1_.SetCurrentLang(name); });
  // A language file may set the header fields' texts; the fields show the
  // document's header, which is what Save writes.
  frameVantrell1_->showHeader(document_.header());
}

}  // namespace vantrell
