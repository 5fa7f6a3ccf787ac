#include "gui/localisation/qt_texts.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>

#include "gui/common/qt_text.h"

namespace vantrell {
namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Looking a name up goes through every locale Qt knows, several hundred; a
// language chosen again (the menu is used back and forth) is looked up once.
std::optional<QLocale> knownLocaleNamed(const QString& language) {
  static QHash<QString, std::optional<QLocale>> found;
  const QString key = language.toCaseFolded();
  auto at = found.constFind(key);
  if (at == found.constEnd()) at = found.insert(key, localeNamed(language));
  return *at;
}

// Qt's catalogue for the language, or none where Qt's own English serves or
// the catalogue is not installed.
std::unique_ptr<QTranslator> catalogueFor(const QString& language) {
  // Qt's texts are written in English; naming it needs no search.
  if (language.isEmpty() || sameName(language, "English")) return nullptr;
  const std::optional<QLocale> locale = knownLocaleNamed(language);
  if (!locale || locale->language() == QLocale::English) return nullptr;
  auto catalogue = std::make_unique<QTranslator>();
  if (!catalogue->load(*locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return nullptr;
  return catalogue;
}

}  // namespace

std::optional<QLocale> localeNamed(const QString& languageName) {
  std::optional<QLocale> first;
  for (const QLocale& locale :
       QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
    if (!sameName(locale.nativeLanguageName(), languageName)) continue;
    // The language's main locale in its script, where it has the name too.
    const QLocale main(locale.language(), locale.script(), QLocale::AnyTerritory);
    if (sameName(main.nativeLanguageName(), languageName)) return main;
    if (!first) first = locale;
  }
  return first;
}

QtTexts::QtTexts(TbsPolyglotManager& manager) : manager_(manager) {
  manager_.BeforeAllTranslate = [this](TbsPolyglotManager& sender) { follow(sender.CurrentLang()); };
}

QtTexts::~QtTexts() { manager_.BeforeAllTranslate = nullptr; }

void QtTexts::follow(const std::string& language) {
  // A name in the Windows code page (from a settings file) reads as its UTF-8.
  const QString name = toQt(language);
  if (sameName(name, language_)) return;
  language_ = name;
  std::unique_ptr<QTranslator> catalogue = catalogueFor(name);
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
  translator_ = std::move(catalogue);
  if (translator_) QCoreApplication::installTranslator(translator_.get());
}

}  // namespace vantrell
