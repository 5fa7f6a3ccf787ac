#include "core/base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace vantrell {
namespace {

[[noreturn]] void throwErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

void writeAll(int fd, std::string_view content, const std::string& what) {
  while (!content.empty()) {
    ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throwErrno(what);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
}

// A link to the settings file stays a link: the file it points at is replaced.
std::filesystem::path resolveLinks(const std::filesystem::path& target) {
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    auto resolved = std::filesystem::weakly_canonical(target, ec);
    if (!ec) return resolved;
  }
  return target;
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

}  // namespace

bool readWholeFile(const std::filesystem::path& path, std::string& content) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throwErrno("open " + path.string());
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
  content.clear();
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwErrno("read " + path.string());
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

void replaceFileAtomically(const std::filesystem::path& requested, std::string_view content,
                           const std::function<void(const std::filesystem::path&)>& beforeReplace) {
  const auto target = resolveLinks(requested);
  std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  FileDescriptor fd(::mkstemp(temporary.data()));
  if (fd.get() < 0) throwErrno("create a temporary file beside " + target.string());

  try {
    ::fchmod(fd.get(), modeForReplacement(target));
    writeAll(fd.get(), content, "write " + temporary);
    if (::fsync(fd.get()) != 0) throwErrno("flush " + temporary);
    if (::close(fd.release()) != 0) throwErrno("close " + temporary);
    if (beforeReplace) beforeReplace(temporary);
    if (::rename(temporary.c_str(), target.c_str()) != 0) throwErrno("replace " + target.string());
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  syncFolder(target.parent_path());
}

}  // namespace vantrell
