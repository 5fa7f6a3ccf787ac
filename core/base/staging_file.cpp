#include "core/base/staging_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vantrell {
namespace {

[[noreturn]] void throwErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

StagingFile::StagingFile(const std::filesystem::path& folder) : path_((folder / "download-XXXXXX").string()) {
  fd_ = ::mkstemp(path_.data());
  if (fd_ < 0) throwErrno("create a file in " + folder.string());
}

StagingFile::~StagingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
}

void StagingFile::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throwErrno("write " + path_);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void StagingFile::complete(const std::filesystem::path& destination, unsigned newFileMode) {
  struct stat old {};
  const mode_t mode = ::stat(destination.c_str(), &old) == 0 ? (old.st_mode & 07777) : newFileMode;
  if (::fchmod(fd_, mode) != 0) throwErrno("set the permissions of " + path_);
  if (::fsync(fd_) != 0) throwErrno("flush " + path_);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throwErrno("close " + path_);
  destination_ = destination;
}

void StagingFile::commit() {
  std::filesystem::create_directories(destination_.parent_path());
  if (::rename(path_.c_str(), destination_.c_str()) != 0) throwErrno("replace " + destination_.string());
  path_.clear();
  const int folder = ::open(destination_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace vantrell
