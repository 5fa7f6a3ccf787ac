/*
 * Finds the language files, keeps one of them open and applies it to windows and resource strings.
 * A change of language runs down from the core through its managers to their translators, and each
 * translator sends its owner back up through the manager to the core, which holds the open file.
 * Resource strings take a shorter path: the loader installed here asks the core directly. The core
 * has to exist before a manager is constructed, because the manager's constructor registers with
 * whatever core it finds at that moment.
 */
#include "core/localisation/polyglot.h"

#include <algorithm>
#include <atomic>

#include "core/base/ascii_case.h"
#include "core/base/text_codec.h"
#include "core/base/wildcard.h"
#include "core/localisation/message.h"
#include "core/localisation/str_utils.h"
#include "core/localisation/translation.h"

namespace vantrell {
namespace {

std::atomic<TbsCorePolyglot*> singleCore{nullptr};

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Folders compare as the same when they differ only in letter case or in
// which separator they use.
bool sameFolder(std::string_view a, std::string_view b) {
  // The comparison goes byte by byte, so ".\Language\" equals "./LANGUAGE/", but a missing final
  // separator makes two folders differ. SetLanguagesFolder therefore appends it before comparing.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (isSeparator(a[i]) && isSeparator(b[i])) continue;
    if (toLowerAscii(a[i]) != toLowerAscii(b[i])) return false;
  }
  return true;
}

// A language name read from a settings file written in the Windows code page
// names the same file as its UTF-8 spelling on disk.
bool sameLanguage(std::string_view listed, std::string_view name) {
  return equalsIgnoringAsciiCase(listed, name) || equalsIgnoringAsciiCase(toUtf8(listed), toUtf8(name));
}

std::string LoadTranslatedResString(const ResourceString& resource) {
  if (resource.id > 65535) return builtInResString(resource);
  // The built-in text is the answer whenever there is no core, no open language file or no entry
  // for the number.
  if (TbsCorePolyglot* core = TbsCorePolyglot::GetCorePolyglot())
    if (auto text = core->FindResourceString(resource.id)) return std::move(*text);
  return builtInResString(resource);
}

}  // namespace

TbsCorePolyglot::TbsCorePolyglot(std::filesystem::path programFolder) : programFolder_(std::move(programFolder)) {
  TbsCorePolyglot* none = nullptr;
  // The exchange succeeds only while no core is set. A second core throws before the try block, so
  // the pointer to the first one stays untouched.
  if (!singleCore.compare_exchange_strong(none, this)) throw Message(res::kSingleInstanceCore);
  // A constructor that throws gets no destructor call, so the pointer is cleared here; otherwise
  // it would point to a dead object.
  try {
    // The folder comes first because a language can only be chosen from the scanned list. This
    // call already selects the first language found; the next line replaces it if "English" is
    // listed and otherwise leaves it.
    SetLanguagesFolder(".\\Language\\");
    SelectLanguage("English");
    SetTranslateResourceStrings(true);
  } catch (...) {
    singleCore.store(nullptr);
    throw;
  }
}

TbsCorePolyglot::~TbsCorePolyglot() {
  // The built-in loader goes back in place before the core disappears. Managers that outlive the
  // core then find a null pointer and skip unregistering.
  SetTranslateResourceStrings(false);
  singleCore.store(nullptr);
}

TbsCorePolyglot* TbsCorePolyglot::GetCorePolyglot() { return singleCore.load(); }

// Scanning clears the current language, so its name is saved first and selected again afterwards,
// which opens its file from the new folder. That happens after dataLock_ is released, because
// selecting takes managersLock_, which must come first.
void TbsCorePolyglot::SetLanguagesFolder(std::string folder) {
  std::string oldLanguage;
  bool changed = false;
  {
    std::lock_guard lock(dataLock_);
    oldLanguage = currentLanguage_;
    // An empty folder is rescanned on each call and resolves to the program folder itself.
    if (folder.empty()) {
      languagesFolder_.clear();
      scan();
      changed = true;
    } else {
      if (!isSeparator(folder.back())) folder += '\\';
      if (!sameFolder(folder, languagesFolder_)) {
        languagesFolder_ = std::move(folder);
        scan();
        changed = true;
      }
    }
  }
  if (changed) SelectLanguage(oldLanguage);
}

std::string TbsCorePolyglot::GetLanguagesFolder() const {
  std::lock_guard lock(dataLock_);
  return languagesFolder_;
}

// The caller holds dataLock_. Backslashes become slashes so that the path also splits into folders
// where "\" is an ordinary character: ".\Language\" becomes "./Language/" below programFolder_.
std::filesystem::path TbsCorePolyglot::resolvedFolder() const {
  std::string folder = languagesFolder_;
  std::replace(folder.begin(), folder.end(), '\\', '/');
  const std::filesystem::path path(folder);
  return path.is_absolute() ? path : programFolder_ / path;
}

// The caller holds dataLock_. A folder that cannot be opened leaves the list empty instead of
// throwing, and an error midway keeps the names found so far.
void TbsCorePolyglot::scan() {
  currentLanguage_.clear();
  languages_.clear();
  // Every entry named "*.lng", folders too, in the order the folder lists them.
  std::error_code error;
  for (std::filesystem::directory_iterator it(resolvedFolder(), error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // The length test keeps size() - 4 from wrapping around on short names. "German.LNG" is listed
    // as language "German" with its file name kept as spelled.
    if (matchesWildcard(name, "*.lng") && name.size() >= 4 &&
        equalsIgnoringAsciiCase(std::string_view(name).substr(name.size() - 4), ".lng"))
      languages_.push_back({LanguageNameOf(name), name});
  }
}

void TbsCorePolyglot::SetLanguage(const std::string& name) {
  bool changed = false;
  {
    std::lock_guard lock(dataLock_);
    // This test is exact, so "english" after "English" goes on, becomes the current spelling and
    // translates everything again. A name that is not listed is ignored without an error.
    if (name == currentLanguage_) return;
    const bool listed = std::ranges::any_of(
        languages_, [&](const ListedLanguage& language) { return sameLanguage(language.name, name); });
    if (listed || name.empty()) {
      currentLanguage_ = name;
      changed = true;
      openLanguageFile();
    }
  }
  // Called with dataLock_ released, since TranslateAll takes managersLock_ first.
  if (changed) TranslateAll();
}

void TbsCorePolyglot::SelectLanguage(const std::string& name) {
  SetLanguage(name);
  std::string first;
  {
    std::lock_guard lock(dataLock_);
    // A refused name leaves the earlier language in place: with "German" current, asking for an
    // unlisted "French" keeps "German". The fallback is the first entry in folder order, which
    // need not be alphabetical.
    if (!currentLanguage_.empty() || languages_.empty()) return;
    first = languages_.front().name;
  }
  SetLanguage(first);
}

// The caller holds dataLock_. The previous file is dropped first, so if the new one cannot be
// opened the language stays current without translations.
void TbsCorePolyglot::openLanguageFile() {
  languageFile_.reset();
  if (currentLanguage_.empty()) return;
  // Names compare without regard to letter case, as the list does, also where
  // the file system does not: the file is opened under its listed spelling.
  const auto listed = std::ranges::find_if(
      languages_, [&](const ListedLanguage& language) { return sameLanguage(language.name, currentLanguage_); });
  const std::filesystem::path path =
      resolvedFolder() / (listed != languages_.end() ? listed->fileName : currentLanguage_ + ".lng");
  std::error_code ignored;
  // A folder named like a language file is listed by scan but fails this test.
  if (std::filesystem::is_regular_file(path, ignored)) languageFile_ = std::make_unique<TbsINIFile>(path);
}

std::string TbsCorePolyglot::GetLanguage() const {
  std::lock_guard lock(dataLock_);
  return currentLanguage_;
}

int TbsCorePolyglot::LanguageCount() const {
  std::lock_guard lock(dataLock_);
  return static_cast<int>(languages_.size());
}

std::string TbsCorePolyglot::LanguageName(int index) const {
  std::lock_guard lock(dataLock_);
  // at() throws std::out_of_range for a bad index; a negative one converts to a huge number and is
  // caught the same way.
  return languages_.at(static_cast<std::size_t>(index)).name;
}

void TbsCorePolyglot::RegisterManager(TbsPolyglotManager* manager) {
  std::lock_guard lock(managersLock_);
  if (std::ranges::find(managers_, manager) == managers_.end()) managers_.push_back(manager);
}

void TbsCorePolyglot::UnregisterManager(TbsPolyglotManager* manager) {
  std::lock_guard lock(managersLock_);
  std::erase(managers_, manager);
}

void TbsCorePolyglot::TranslateRoot(Component& root) {
  std::lock_guard lock(dataLock_);
  // The lock is held for the whole translation, so another thread cannot replace the file
  // meanwhile. The qualifier is needed because the member hides the free function of the same
  // name.
  if (languageFile_) vantrell::TranslateRoot(*languageFile_, root);
}

void TbsCorePolyglot::TranslateAll() {
  std::lock_guard lock(managersLock_);
  const std::size_t count = managers_.size();
  // The count is taken once, so managers registered during the pass are not visited, while the
  // second test guards against the list shrinking.
  for (std::size_t i = 0; i < count && i < managers_.size(); ++i) managers_[i]->TranslateAll();
}

std::optional<std::string> TbsCorePolyglot::FindResourceString(std::uint32_t identifier) const {
  std::lock_guard lock(dataLock_);
  if (!languageFile_) return std::nullopt;
  return vantrell::FindResourceString(*languageFile_, identifier);
}

bool TbsCorePolyglot::TranslateResourceStrings() const {
  std::lock_guard lock(dataLock_);
  return translateResourceStrings_;
}

void TbsCorePolyglot::SetTranslateResourceStrings(bool enabled) {
  std::lock_guard lock(dataLock_);
  if (enabled == translateResourceStrings_) return;
  // Flag and loader change under one lock, so they stay in step.
  translateResourceStrings_ = enabled;
  exchangeResStringLoader(enabled ? &LoadTranslatedResString : &builtInResString);
}

TbsPolyglotManager::TbsPolyglotManager() {
  if (TbsCorePolyglot* core = TbsCorePolyglot::GetCorePolyglot()) core->RegisterManager(this);
}

// Each AttachManager(nullptr) makes the translator remove itself from translators_, which is what
// ends the loop. This relies on every listed translator having this manager in manager_, as
// AttachManager arranges.
TbsPolyglotManager::~TbsPolyglotManager() {
  while (!translators_.empty()) translators_.back()->AttachManager(nullptr);
  if (TbsCorePolyglot* core = TbsCorePolyglot::GetCorePolyglot()) core->UnregisterManager(this);
}

namespace {

TbsCorePolyglot& coreForRead() {
  TbsCorePolyglot* core = TbsCorePolyglot::GetCorePolyglot();
  if (!core) throw Message(res::kCoreNotAssignedForRead);
  return *core;
}

TbsCorePolyglot& coreForWrite() {
  TbsCorePolyglot* core = TbsCorePolyglot::GetCorePolyglot();
  if (!core) throw Message(res::kCoreNotAssignedForWrite);
  return *core;
}

}  // namespace

std::string TbsPolyglotManager::LangsDir() const { return coreForRead().GetLanguagesFolder(); }

void TbsPolyglotManager::SetLangsDir(const std::string& folder) {
  if (LangsDirChanging) {
    bool cancel = false;
    LangsDirChanging(*this, LangsDir(), folder, cancel);
    if (cancel) return;
  }
  coreForWrite().SetLanguagesFolder(folder);
}

std::string TbsPolyglotManager::CurrentLang() const { return coreForRead().GetLanguage(); }

void TbsPolyglotManager::SetCurrentLang(const std::string& name) {
  // The handler is asked before the core checks the name, so it also runs for a language that is
  // already current or not listed.
  if (CurrentLangChanging) {
    bool cancel = false;
    CurrentLangChanging(*this, CurrentLang(), name, cancel);
    if (cancel) return;
  }
  coreForWrite().SetLanguage(name);
}

bool TbsPolyglotManager::TranslateResourceStrings() const { return coreForRead().TranslateResourceStrings(); }

void TbsPolyglotManager::SetTranslateResourceStrings(bool enabled) {
  if (TbsCorePolyglot* core = TbsCorePolyglot::GetCorePolyglot()) core->SetTranslateResourceStrings(enabled);
}

void TbsPolyglotManager::RegisterTranslator(TbsPolyglotTranslator* translator) {
  if (std::ranges::find(translators_, translator) == translators_.end()) translators_.push_back(translator);
}

void TbsPolyglotManager::UnregisterTranslator(TbsPolyglotTranslator* translator) {
  std::erase(translators_, translator);
}

void TbsPolyglotManager::TranslateRoot(Component& root) {
  if (TbsCorePolyglot* core = TbsCorePolyglot::GetCorePolyglot()) core->TranslateRoot(root);
}

void TbsPolyglotManager::TranslateAll() {
  if (BeforeAllTranslate) BeforeAllTranslate(*this);
  // The size is read again each round, so translators attached during the pass are translated too.
  for (std::size_t i = 0; i < translators_.size(); ++i) translators_[i]->Translate();
  if (AfterAllTranslate) AfterAllTranslate(*this);
}

TbsPolyglotTranslator::TbsPolyglotTranslator(Component* owner) : owner_(owner) {}

TbsPolyglotTranslator::~TbsPolyglotTranslator() {
  if (manager_) manager_->UnregisterTranslator(this);
}

// Attaching does not translate by itself; that waits for Loaded or the next TranslateAll.
void TbsPolyglotTranslator::AttachManager(TbsPolyglotManager* manager) {
  if (manager == manager_) return;
  if (manager_) manager_->UnregisterTranslator(this);
  manager_ = manager;
  if (manager_) manager_->RegisterTranslator(this);
}

void TbsPolyglotTranslator::Loaded() { Translate(); }

// Both events fire even when there is no owner or manager and nothing is translated.
void TbsPolyglotTranslator::Translate() {
  if (BeforeTranslate) BeforeTranslate(*this);
  if (owner_ && manager_) {
    switch (owner_->rootKind()) {
      case RootKind::Form:
      case RootKind::DataModule:
      case RootKind::Frame:
        manager_->TranslateRoot(*owner_);
        break;
      case RootKind::ScrollingContainer:
        if (InheritsFromClassName(owner_, "TIWForm")) manager_->TranslateRoot(*owner_);
        break;
      case RootKind::None:
        break;
    }
  }
  if (AfterTranslate) AfterTranslate(*this);
}

}  // namespace vantrell
