#pragma once
// The texts Qt draws itself (file dialogs, the context menus of edit fields,
// standard buttons) in the language the windows are in, from Qt's own
// catalogues (qtbase_XX.qm). A language file names its language, not a
// locale: the name is matched against the native language names Qt knows.
// Where no locale has the name, or Qt's catalogue for it is not installed,
// Qt's texts stay English.

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>
#include <optional>
#include <string>

#include "core/localisation/polyglot.h"

namespace vantrell {

// The locale whose native language name is `languageName` (letter case
// ignored); where several share it, the main locale of that language in
// that script (de_DE among the German ones, zh_TW among those of Traditional
// Chinese), else the first.
std::optional<QLocale> localeNamed(const QString& languageName);

// Keeps Qt's translator in the manager's language: it follows every change
// of language, before the windows are translated, as long as it lives.
class QtTexts {
 public:
  explicit QtTexts(TbsPolyglotManager& manager);
  ~QtTexts();
  QtTexts(const QtTexts&) = delete;
  QtTexts& operator=(const QtTexts&) = delete;

 private:
  void follow(const std::string& language);

  TbsPolyglotManager& manager_;
  // Qt's texts are English to begin with.
  QString language_ = "English";
  std::unique_ptr<QTranslator> translator_;
};

}  // namespace vantrell
