/*
 * Finds folder entries by mask and hands each to a callback, keeping no list of its own. Execute
 * and ExecuteIn clear cancelled_ and pass each root to searchRoot, which drops what is not a
 * folder. searchFolder then runs one scan per mask for files and a last scan for sub-folders,
 * whose handler calls searchFolder again. A file that fits two masks is therefore reported once
 * for each. cancelled_ is shared by all levels of the recursion, so one Cancel ends the whole
 * walk.
 */
#include "core/base/find_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "core/base/ascii_case.h"
#include "core/base/wildcard.h"

namespace vantrell {
namespace {

constexpr char kSeparator = '/';
// An entry passes a filter when it has at least one attribute of the set. A folder that carries
// ftDirectory alone is thus left out of the file scans.
const TFileType kFileFilter{TFileAttr::ftReadOnly, TFileAttr::ftHidden,  TFileAttr::ftSystem,
                            TFileAttr::ftVolumeID, TFileAttr::ftArchive, TFileAttr::ftNormal};
const TFileType kFolderFilter{TFileAttr::ftDirectory};

bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

// From the last "." to the end, or empty when there is no ".".
std::string_view extensionOf(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

// Without this test the descent would enter "." again and again, and ".." would lead it out of the
// root.
bool isDotEntry(std::string_view name) { return name == "." || name == ".."; }

// Takes the next entry off the front of rest. "/a; /b" gives "/a", then "/b", then an empty entry,
// which ends the loop in Execute; "/a;;/b" ends after "/a" for the same reason.
std::string_view cutEntry(std::string_view& rest) {
  const auto semicolon = rest.find(';');
  const std::string_view entry = rest.substr(0, semicolon);
  rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
  return trim(entry);
}

struct EntryFacts {
  TFileType attributes;
  TDateTime creation = 0;
  TDateTime lastWrite = 0;
  TDateTime lastAccess = 0;
  std::uint32_t size = 0;
};

// Creation time where the file system keeps one, else the status-change time.
bool readFacts(int folderFd, const char* name, EntryFacts& facts) {
  struct statx st {};
  // The first call follows links and so describes the target. A link whose target is gone fails
  // there, and the second call describes the link itself.
  if (::statx(folderFd, name, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &st) != 0 &&
      ::statx(folderFd, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
    return false;

  if (S_ISDIR(st.stx_mode)) facts.attributes.include(TFileAttr::ftDirectory);
  if (!(st.stx_mode & S_IWUSR)) facts.attributes.include(TFileAttr::ftReadOnly);
  if (name[0] == '.') facts.attributes.include(TFileAttr::ftHidden);
  // ftNormal is set only when nothing else is, which gives a plain writable file an attribute that
  // kFileFilter can meet.
  if (facts.attributes.empty()) facts.attributes.include(TFileAttr::ftNormal);

  // The mask returned by statx tells whether the file system supplied a creation time; without
  // that bit the field holds no usable value.
  const std::int64_t created = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : st.stx_ctime.tv_sec;
  facts.creation = dosDateTimeFromUnix(created);
  facts.lastWrite = dosDateTimeFromUnix(st.stx_mtime.tv_sec);
  facts.lastAccess = dosDateTimeFromUnix(st.stx_atime.tv_sec);
  // Sizes that do not fit 32 bits are reported as the largest value instead of wrapping round to a
  // small one.
  facts.size = st.stx_size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.stx_size);
  return true;
}

// A regular file as the directory entry tells it, for searches that need
// names only; anything else has its status read.
bool readNameFacts(int folderFd, const dirent* entry, EntryFacts& facts) {
  // Folders, links and entries whose type the file system does not tell all take the slower way,
  // so sub-folders are still recognised when NeedsFileDetails is false.
  if (entry->d_type != DT_REG) return readFacts(folderFd, entry->d_name, facts);
  facts.attributes.include(entry->d_name[0] == '.' ? TFileAttr::ftHidden : TFileAttr::ftNormal);
  return true;
}

}  // namespace

TDateTime dosDateTimeFromUnix(std::int64_t seconds) {
  using namespace std::chrono;
  if (seconds == 0) return 0;
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!::localtime_r(&t, &local)) return 0;
  const int year = local.tm_year + 1900;
  if (year < 1980 || year > 2107) return 0;
  const sys_days date{std::chrono::year{year} / (local.tm_mon + 1) / local.tm_mday};
  // Noon on 1 January 1980 gives 29221 days and 43200 seconds, so 29221.5; one second later gives
  // the same result, as odd seconds are rounded down.
  const int days = (date - sys_days{1899y / December / 30}).count();
  const int secondsOfDay = local.tm_hour * 3600 + local.tm_min * 60 + (local.tm_sec / 2) * 2;
  return days + secondsOfDay / 86400.0;
}

TFindFile::TFindFile() : masks_{"*.*"} {}

std::string TFindFile::FileMask() const {
  std::string joined;
  for (std::size_t i = 0; i < masks_.size(); ++i) {
    if (i > 0) joined += ';';
    joined += masks_[i];
  }
  return joined;
}

void TFindFile::setFileMask(std::string_view text) {
  masks_.clear();
  if (trim(text).empty()) {
    masks_.push_back("*.*");
    return;
  }
  std::string rest(text);
  std::replace(rest.begin(), rest.end(), ',', ';');
  // The closing ";" lets the loop treat the last mask like the others. "*.TXT, *.doc,*.txt"
  // becomes "*.txt", "*.doc", "*.txt" and, once sorted and made unique, "*.doc;*.txt".
  if (rest.back() != ';') rest += ';';
  std::string_view view(rest);
  for (auto semicolon = view.find(';'); semicolon != std::string_view::npos; semicolon = view.find(';')) {
    masks_.push_back(toLowerAscii(trim(view.substr(0, semicolon))));
    view.remove_prefix(semicolon + 1);
  }
  // std::unique drops only neighbouring duplicates, so the sort has to come first.
  std::sort(masks_.begin(), masks_.end());
  masks_.erase(std::unique(masks_.begin(), masks_.end()), masks_.end());
}

void TFindFile::Cancel() {
  cancelled_ = true;
  if (OnCancel) OnCancel(*this);
}

bool TFindFile::shouldStop() const { return cancelled_ || (Terminating && Terminating()); }

void TFindFile::Execute() {
  cancelled_ = false;
  // This is a view into RootDirectory, so handlers must leave that string unchanged while the
  // search runs.
  std::string_view rest = RootDirectory;
  for (std::string_view entry = cutEntry(rest); !entry.empty(); entry = cutEntry(rest)) searchRoot(std::string(entry));
}

void TFindFile::ExecuteIn(const std::string& folder) {
  cancelled_ = false;
  if (!folder.empty()) searchRoot(folder);
}

void TFindFile::searchRoot(std::string folder) {
  // The root folder "/" keeps its separator; any other loses one.
  if (folder.size() > 1 && folder.back() == kSeparator) folder.pop_back();
  // stat follows links, so a root may itself be a link to a folder, unlike the sub-folders met
  // later. A root that does not exist is passed over without an error.
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) searchFolder(std::move(folder));
}

void TFindFile::searchFolder(std::string folder) {
  // Handlers receive this path and join it directly with a name, so it must end with the
  // separator.
  if (!folder.empty() && folder.back() != kSeparator) folder += kSeparator;
  if (OnFileFound) {
    for (const auto& mask : masks_)
      scan(folder, mask, kFileFilter, OnFileFound, OnBeforeDirSearched, OnAfterDirSearched);
  }
  if (cancelled_ || !RecurseDirectories) return;
  // Links to folders are not followed, so a link back up the tree cannot
  // make the search endless.
  const TFileFoundEvent descend = [this](TFindFile&, const std::string& name, const std::string&,
                                         const std::string& path, TFileType, TDateTime, TDateTime, TDateTime,
                                         std::uint32_t) {
    struct stat st {};
    if (::lstat((path + name).c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) searchFolder(path + name);
  };
  // The descent happens inside this scan's read loop, so one directory stays open for each level
  // of depth. The before and after events are left out because the file scans already raise them.
  scan(folder, "*.*", kFolderFilter, descend, {}, {});
}

void TFindFile::scan(const std::string& folder, const std::string& mask, TFileType filter, const TFileFoundEvent& found,
                     const TDirSearchEvent& before, const TDirSearchEvent& after) {
  if (cancelled_) return;
  if (before) before(*this, folder);
  const std::string_view maskExtension = extensionOf(mask);
  // Apart from ".*", the extension must equal that of the mask, on top of the wildcard match. A
  // mask without a dot, such as "read*", has an empty extension and so rejects "readme.txt".
  const bool anyExtension = maskExtension == ".*";
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  // Shared by the normal and the error path: the directory is closed before the after-event runs.
  // A folder that cannot be opened skips the loop but still gets its after-event.
  auto finish = [&] {
    if (dir) ::closedir(dir);
    dir = nullptr;
    if (after) after(*this, folder);
  };
  try {
    while (dir) {
      const dirent* entry = ::readdir(dir);
      if (!entry) break;
      const std::string_view name = entry->d_name;
      if (!matchesWildcard(name, mask)) continue;
      EntryFacts facts;
      const bool wanted = !isDotEntry(name) &&
                          (anyExtension || equalsIgnoringAsciiCase(extensionOf(name), maskExtension)) &&
                          (NeedsFileDetails ? readFacts(::dirfd(dir), entry->d_name, facts)
                                            : readNameFacts(::dirfd(dir), entry, facts));
      if (wanted && found && (filter.empty() || facts.attributes.intersects(filter))) {
        // The name is copied because a later readdir may overwrite the entry. The same text serves
        // as long and short name.
        const std::string longName(name);
        found(*this, longName, longName, folder, facts.attributes, facts.creation, facts.lastWrite, facts.lastAccess,
              facts.size);
      }
      if (ProcessMessages) ProcessMessages();
      if (shouldStop()) break;
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

}  // namespace vantrell
