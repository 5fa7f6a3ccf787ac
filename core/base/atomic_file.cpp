#include "core/base/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "core/base/file_error.h"

namespace vantrell {
namespace {

[[noreturn]] void throwErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

void writeAll(int fd, std::string_view content, const std::filesystem::path& path) {
  while (!content.empty()) {
    ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throwFileError(FileFailure::Write, path);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
}

// A link to the settings file stays a link: the file it points at is replaced,
// or made when it does not exist yet. Each link is followed by its own text,
// which also finds where a link to a file not yet made points.
std::filesystem::path resolveLinks(const std::filesystem::path& target) {
  std::error_code ec;
  std::filesystem::path path = target;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(path, ec); ++hops) {
    const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
    if (ec) return target;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  if (path == target) return target;
  auto resolved = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : resolved;
}

// A new file belongs to whoever saves it; the replaced one keeps its owner and
// group where this process may give them (an administrator saving a user's
// file, a user saving a file of a group they share), or its group alone.
void keepOwner(int fd, const struct stat& replaced) {
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
}

mode_t modeForReplacement(const std::filesystem::path& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void syncFolder(const std::filesystem::path& folder) {
  FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

// Opens a regular file for reading; none when it does not exist.
FileDescriptor openRegularFile(const std::filesystem::path& path, struct stat& st) {
  // Opened without blocking, so that a FIFO without a writer is refused below
  // instead of waiting for one.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return fd;
    throwErrno(path.string());
  }
  if (::fstat(fd.get(), &st) != 0) throwErrno(path.string());
  // A device or FIFO may never end (/dev/zero) or wait forever.
  if (!S_ISREG(st.st_mode)) throw FileError(FileFailure::NotRegular, path, EINVAL);
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Reads into buffer; 0 at the end of the file.
std::size_t readSome(int fd, char* buffer, std::size_t size, const std::filesystem::path& path) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throwErrno(path.string());
  }
}

}  // namespace

bool readFileInPieces(const std::filesystem::path& path, const std::function<void(std::string_view)>& piece) {
  struct stat st {};
  const FileDescriptor fd = openRegularFile(path, st);
  if (fd.get() < 0) return false;
  char buffer[65536];
  while (const std::size_t got = readSome(fd.get(), buffer, sizeof buffer, path)) piece(std::string_view(buffer, got));
  return true;
}

bool readWholeFile(const std::filesystem::path& path, std::string& content) {
  content.clear();
  struct stat st {};
  const FileDescriptor fd = openRegularFile(path, st);
  if (fd.get() < 0) return false;
  // Read straight into the content, one byte more than the size the file had
  // when opened so that its end is seen without a second pass; a file that
  // grew meanwhile is read on in larger steps.
  std::size_t filled = 0;
  content.resize(static_cast<std::size_t>(st.st_size) + 1);
  while (const std::size_t got = readSome(fd.get(), content.data() + filled, content.size() - filled, path)) {
    filled += got;
    if (filled == content.size()) content.resize(content.size() * 2);
  }
  content.resize(filled);
  return true;
}

namespace {

// Temporary files are named ".NAME.~vt" and six random letters or digits, or
// the process number, "-" and a count: a mark no file of the user's carries,
// so that removing leftovers never touches one. Long names are cut so that the
// temporary name stays within the file system's 255 bytes.
std::string temporaryPrefix(const std::filesystem::path& target) {
  std::string name = target.filename().string();
  if (name.size() > 200) {
    std::size_t cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return "." + name + ".~vt";
}

bool isTemporarySuffix(std::string_view suffix) {
  const auto alphanumeric = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  const auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (suffix.size() == 6 && std::all_of(suffix.begin(), suffix.end(), alphanumeric)) return true;
  const auto dash = suffix.find('-');
  return dash != std::string_view::npos && digits(suffix.substr(0, dash)) && digits(suffix.substr(dash + 1));
}

// A temporary file is locked from before it has its name until it has
// replaced the target (or the save failed), so that another program saving
// the same target at once tells it from a crash's leftover and leaves it be.
// False when a named file was removed as a leftover before its lock was taken.
bool lockTemporary(int fd, bool named) {
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return true;  // a file system without locks: nothing to tell apart by
  struct stat st {};
  return !named || (::fstat(fd, &st) == 0 && st.st_nlink > 0);
}

// A new file in the folder that has no name until it is linked, so a crash
// while it is written leaves nothing behind. Falls back to a named temporary
// file where the file system has no unnamed ones. Sets temporary to the name
// the file will get (an empty name for an unnamed file not yet linked).
int createTemporary(const std::filesystem::path& target, std::string& temporary) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    temporary.clear();
    lockTemporary(fd, false);
    return fd;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = (folder / (temporaryPrefix(target) + "XXXXXX")).string();
    const int named = ::mkstemp(temporary.data());
    if (named < 0 || lockTemporary(named, true)) return named;
    ::close(named);
  }
  errno = EEXIST;
  return -1;
}

// Gives an unnamed temporary file its name beside the target.
void linkTemporary(int fd, const std::filesystem::path& target, std::string& temporary) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary =
        (folder / (temporaryPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(attempt))).string();
    if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
    if (errno != EEXIST) break;
  }
  throwFileError(FileFailure::CreateBeside, target);
}

// Removes a temporary file unless a save still under way holds its lock.
void removeUnlocked(int folder, const char* name) {
  const FileDescriptor fd(::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat opened {};
  if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
  // The save that made it may have finished since, and the name gone to a new one.
  struct stat named {};
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
      named.st_ino == opened.st_ino)
    ::unlinkat(folder, name, 0);
}

// Temporary files of earlier writes of the same target that a crash left.
// Only names are compared while the folder is read, so that a save into a
// folder of many files costs little more than one into an empty one.
void removeLeftovers(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  const std::string prefix = temporaryPrefix(target);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    struct stat st {};
    if (name.starts_with(prefix) && isTemporarySuffix(name.substr(prefix.size())) &&
        ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      removeUnlocked(::dirfd(dir), entry->d_name);
  }
  ::closedir(dir);
}

bool isReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// Whether the target exists; one that is no regular file or read-only is
// refused, the latter as Windows would refuse it too.
bool existsReplaceable(const std::filesystem::path& target, struct stat& st) {
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) throw FileError(FileFailure::NotRegular, target, EINVAL);
  if (exists && (isReadOnly(st) || ::access(target.c_str(), W_OK) != 0))
    throw FileError(FileFailure::ReadOnly, target, EACCES);
  return exists;
}

// Rewrites the target where it stands: for a writable file in a folder where
// no new file can be made. Not atomic, but flushed before it returns, and the
// room for the new content is claimed first: a full disk or a limit on file
// sizes fails before the old content is touched.
void rewriteInPlace(const std::filesystem::path& target, std::string_view content) {
  FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) throwFileError(FileFailure::Write, target);
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && content.size() > limit.rlim_cur)
    throw FileError(FileFailure::Write, target, EFBIG);
  if (!content.empty() && ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(content.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    throwFileError(FileFailure::Write, target);
  writeAll(fd.get(), content, target);
  if (::ftruncate(fd.get(), static_cast<off_t>(content.size())) != 0) throwFileError(FileFailure::Write, target);
  if (::fsync(fd.get()) != 0) throwFileError(FileFailure::Write, target);
}

}  // namespace

void requireReplaceable(const std::filesystem::path& requested) {
  struct stat st {};
  existsReplaceable(resolveLinks(requested), st);
}

void replaceFileAtomically(const std::filesystem::path& requested, std::string_view content,
                           const std::function<void(const std::filesystem::path&)>& beforeReplace) {
  const auto target = resolveLinks(requested);
  struct stat st {};
  const bool exists = existsReplaceable(target, st);

  std::string temporary;
  FileDescriptor fd(createTemporary(target, temporary));
  if (fd.get() < 0) {
    if (exists && (errno == EACCES || errno == EPERM)) {
      rewriteInPlace(target, content);
      return;
    }
    throwFileError(FileFailure::CreateBeside, target);
  }

  // Keeps the temporary file's lock after its descriptor is closed, until the rename.
  const FileDescriptor lock(::dup(fd.get()));
  try {
    // Before the mode: a change of owner clears the set-user and set-group bits.
    if (exists) keepOwner(fd.get(), st);
    ::fchmod(fd.get(), modeForReplacement(target));
    writeAll(fd.get(), content, target);
    if (::fsync(fd.get()) != 0) throwFileError(FileFailure::Write, target);
    if (temporary.empty()) linkTemporary(fd.get(), target, temporary);
    if (::close(fd.release()) != 0) throwFileError(FileFailure::Write, temporary);
    if (beforeReplace) beforeReplace(temporary);
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      // In a folder with the sticky bit (/tmp, a folder shared by many) only
      // a file's owner may replace it; one that others may write is written.
      if (!exists || (errno != EPERM && errno != EACCES)) throwFileError(FileFailure::Replace, target);
      ::unlink(temporary.c_str());
      temporary.clear();
      rewriteInPlace(target, content);
      return;
    }
  } catch (...) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    throw;
  }
  removeLeftovers(target);
  syncFolder(target.parent_path());
}

}  // namespace vantrell
