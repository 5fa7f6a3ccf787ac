/*
 * Bytes go into a uniquely named temporary file, get flushed to disk, and are then renamed over
 * the destination. The calls must run in the order append(), complete(), commit(), and optionally
 * undo(), because commit() relies on the destination that complete() stores. Progress is held in
 * the members: a non-empty path_ means the file is still uncommitted, and a non-empty kept_ means
 * a replaced file can be put back. The destructor deletes whatever these two still name.
 */
#include "core/base/staging_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/base/file_error.h"

namespace vantrell {
namespace {

// Climbs from `folder` until something exists: with only /a present, /a/b/c gives /a/b. The result
// is empty when `folder` exists. A dangling symbolic link counts as existing, since links are not
// followed.
std::filesystem::path outermostMissing(std::filesystem::path folder) {
  std::filesystem::path missing;
  std::error_code ec;
  while (!folder.empty() && !std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) {
    missing = folder;
    folder = folder.parent_path();
  }
  return missing;
}

// Removes the folders from `innermost` out to `outermost` that are empty.
void removeEmptyFolders(const std::filesystem::path& innermost, const std::filesystem::path& outermost) {
  if (outermost.empty()) return;
  for (std::filesystem::path folder = innermost;; folder = folder.parent_path()) {
    ::rmdir(folder.c_str());
    // The root is its own parent, so the second test ends a walk that never meets `outermost`.
    if (folder == outermost || folder == folder.parent_path()) return;
  }
}

}  // namespace

StagingFile::StagingFile(const std::filesystem::path& folder) : path_((folder / "download-XXXXXX").string()) {
  // mkstemp writes the chosen name over the X's in place, so path_ then names the real file.
  fd_ = ::mkstemp(path_.data());
  if (fd_ < 0) throwFileError(FileFailure::CreateIn, folder);
}

StagingFile::~StagingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
  if (!kept_.empty()) ::unlink(kept_.c_str());
}

void StagingFile::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throwFileError(FileFailure::Write, path_);
    }
    // A write may take fewer bytes than asked; the loop sends the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void StagingFile::complete(const std::filesystem::path& destination, unsigned newFileMode) {
  struct stat old {};
  const mode_t mode = ::stat(destination.c_str(), &old) == 0 ? (old.st_mode & 07777) : newFileMode;
  if (::fchmod(fd_, mode) != 0) throwFileError(FileFailure::Write, path_);
  if (::fsync(fd_) != 0) throwFileError(FileFailure::Write, path_);
  const int fd = fd_;
  // Cleared before closing, so that the destructor does not close the descriptor again when close
  // reports an error.
  fd_ = -1;
  if (::close(fd) != 0) throwFileError(FileFailure::Write, path_);
  destination_ = destination;
}

void StagingFile::commit() {
  // Must run before the folders are created, or none would be found missing and a rollback would
  // leave them behind.
  madeFolder_ = outermostMissing(destination_.parent_path());
  try {
    std::filesystem::create_directories(destination_.parent_path());
    keepReplacedFile();
    if (::rename(path_.c_str(), destination_.c_str()) != 0) throwFileError(FileFailure::Replace, destination_);
  } catch (...) {
    if (!kept_.empty()) ::unlink(kept_.c_str());
    kept_.clear();
    removeEmptyFolders(destination_.parent_path(), madeFolder_);
    throw;
  }
  // From here on the destructor leaves the new file alone and undo() has work to do.
  path_.clear();
  const int folder = ::open(destination_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

// A link keeps the replaced file at no cost and, unlike moving it aside, leaves
// the destination whole at every moment.
void StagingFile::keepReplacedFile() {
  struct stat old {};
  // A folder in the way is kept by the rename failing.
  if (::lstat(destination_.c_str(), &old) != 0 || S_ISDIR(old.st_mode)) return;
  const std::string kept = path_ + ".old";
  if (::linkat(AT_FDCWD, destination_.c_str(), AT_FDCWD, kept.c_str(), 0) != 0) {
    // Saved because the copy attempt may overwrite errno.
    const int linkError = errno;
    // File systems without hard links (a memory stick's) get a copy.
    std::error_code copyError;
    if (!S_ISREG(old.st_mode) || !std::filesystem::copy_file(destination_, kept, copyError))
      throw FileError(FileFailure::Replace, destination_, copyError ? copyError.value() : linkError);
  }
  kept_ = kept;
}

bool StagingFile::undo() noexcept {
  if (!path_.empty()) return true;
  bool undone = false;
  if (kept_.empty()) {
    undone = ::unlink(destination_.c_str()) == 0 || errno == ENOENT;
  } else if (::rename(kept_.c_str(), destination_.c_str()) == 0) {
    kept_.clear();
    undone = true;
  }
  removeEmptyFolders(destination_.parent_path(), madeFolder_);
  return undone;
}

}  // namespace vantrell
