#pragma once
// The language engine: one core per process holding the languages folder, the
// languages found there, the current language and its open file; managers
// that choose folder and language; translators that translate their window
// when it has been built and again after every change of language.
//
// A relative languages folder is taken from the program folder, never from the
// working directory, so the program finds its languages however it was started
// and whatever a file dialog did to the working directory since.
//
// Locks: the manager-list lock, then the data lock; never the other way round.
// Both are re-entrant, so a resource string looked up while a window is being
// translated does not block.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/localisation/components.h"
#include "core/localisation/ini_file.h"
#include "core/localisation/resource_strings.h"

namespace vantrell {

class TbsPolyglotManager;
class TbsPolyglotTranslator;

class TbsCorePolyglot {
 public:
  // Scans ".\Language\" below the program folder, selects "English" (or the
  // first language found) and translates resource strings. A second core
  // raises Message(res::kSingleInstanceCore).
  explicit TbsCorePolyglot(std::filesystem::path programFolder);
  ~TbsCorePolyglot();
  TbsCorePolyglot(const TbsCorePolyglot&) = delete;
  TbsCorePolyglot& operator=(const TbsCorePolyglot&) = delete;

  // The single core; none before it is created and after it is released.
  static TbsCorePolyglot* GetCorePolyglot();

  // "\" and "/" both separate; a folder without a final separator gets "\".
  void SetLanguagesFolder(std::string folder);
  std::string GetLanguagesFolder() const;
  // Makes a listed language (letter case ignored, a name in the Windows code
  // page taken as its UTF-8) or none current; the same name spelled
  // identically changes nothing.
  void SetLanguage(const std::string& name);
  // SetLanguage, then the first listed language when none is current.
  void SelectLanguage(const std::string& name);
  std::string GetLanguage() const;
  int LanguageCount() const;
  std::string LanguageName(int index) const;

  void RegisterManager(TbsPolyglotManager* manager);
  void UnregisterManager(TbsPolyglotManager* manager);

  void TranslateRoot(Component& root);
  void TranslateAll();
  std::optional<std::string> FindResourceString(std::uint32_t identifier) const;

  bool TranslateResourceStrings() const;
  void SetTranslateResourceStrings(bool enabled);

 private:
  void scan();
  void openLanguageFile();
  std::filesystem::path resolvedFolder() const;

  const std::filesystem::path programFolder_;
  std::string currentLanguage_;
  // A language by its name and the name of its file, whose ending may be in
  // any letter case (".LNG").
  struct ListedLanguage {
    std::string name;
    std::string fileName;
  };
  std::vector<ListedLanguage> languages_;
  std::unique_ptr<TbsINIFile> languageFile_;
  mutable std::recursive_mutex dataLock_;
  mutable std::recursive_mutex managersLock_;
  std::vector<TbsPolyglotManager*> managers_;
  std::string languagesFolder_;
  bool translateResourceStrings_ = false;
};

using TCurrentLangChangingEvent =
    std::function<void(TbsPolyglotManager& sender, std::string oldLanguage, std::string newLanguage, bool& cancel)>;
using TLangsDirChangingEvent =
    std::function<void(TbsPolyglotManager& sender, std::string oldFolder, std::string newFolder, bool& cancel)>;

class TbsPolyglotManager {
 public:
  TbsPolyglotManager();
  ~TbsPolyglotManager();
  TbsPolyglotManager(const TbsPolyglotManager&) = delete;
  TbsPolyglotManager& operator=(const TbsPolyglotManager&) = delete;

  // Views of the core; without a core reads raise
  // Message(res::kCoreNotAssignedForRead), writes Message(res::kCoreNotAssignedForWrite).
  std::string LangsDir() const;
  void SetLangsDir(const std::string& folder);
  std::string CurrentLang() const;
  void SetCurrentLang(const std::string& name);
  bool TranslateResourceStrings() const;
  void SetTranslateResourceStrings(bool enabled);

  void RegisterTranslator(TbsPolyglotTranslator* translator);
  void UnregisterTranslator(TbsPolyglotTranslator* translator);
  void TranslateRoot(Component& root);
  void TranslateAll();

  TCurrentLangChangingEvent CurrentLangChanging;
  TLangsDirChangingEvent LangsDirChanging;
  std::function<void(TbsPolyglotManager&)> BeforeAllTranslate;
  std::function<void(TbsPolyglotManager&)> AfterAllTranslate;

 private:
  std::vector<TbsPolyglotTranslator*> translators_;
};

class TbsPolyglotTranslator {
 public:
  // Translates owner, a window's component root, when it is one of the kinds
  // of root; any other owner is left alone.
  explicit TbsPolyglotTranslator(Component* owner);
  ~TbsPolyglotTranslator();
  TbsPolyglotTranslator(const TbsPolyglotTranslator&) = delete;
  TbsPolyglotTranslator& operator=(const TbsPolyglotTranslator&) = delete;

  TbsPolyglotManager* Manager() const { return manager_; }
  void AttachManager(TbsPolyglotManager* manager);
  // The owner has been built: translate it.
  void Loaded();
  void Translate();

  std::function<void(TbsPolyglotTranslator&)> BeforeTranslate;
  std::function<void(TbsPolyglotTranslator&)> AfterTranslate;

 private:
  Component* owner_;
  TbsPolyglotManager* manager_ = nullptr;
};

}  // namespace vantrell
