/*
 * Keeps one descriptor open on a regular file and serves reads at any offset. Each read is checked
 * against the size recorded at opening, so bytes appended later stay out of reach.
 */
#include "core/base/readable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

namespace vantrell {

ReadableFile::ReadableFile(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the file type check then
  // rejects it.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), path.string());
  struct stat status {};
  const bool statusRead = ::fstat(fd_, &status) == 0;
  if (!statusRead || !S_ISREG(status.st_mode)) {
    // Taken before close, which may overwrite errno.
    const int error = statusRead ? EINVAL : errno;
    ::close(fd_);
    throw std::system_error(error, std::generic_category(),
                            statusRead ? path.string() + " is no regular file" : path.string());
  }
  size_ = static_cast<std::uint64_t>(status.st_size);
  struct tm local {};
  if (::localtime_r(&status.st_mtim.tv_sec, &local))
    lastWrite_ = LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

ReadableFile::~ReadableFile() { ::close(fd_); }

bool ReadableFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  // Subtracting avoids the wrap that offset plus length could have: with size 10, offset 8 leaves
  // 2, so 3 bytes are refused.
  if (offset > size_ || out.size() > size_ - offset) return false;
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace vantrell
