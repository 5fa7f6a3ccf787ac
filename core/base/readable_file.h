#pragma once
// A regular file opened for reading pieces at any offset, with its size and
// last-write time taken when it was opened.

#include <cstdint>
#include <filesystem>
#include <span>

namespace vantrell {

struct LocalDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

class ReadableFile {
 public:
  // Raises std::system_error when the file cannot be opened or is no regular file.
  explicit ReadableFile(const std::filesystem::path& path);
  ~ReadableFile();
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;

  // Fills `out` from `offset`; false when the file ends first or cannot be read.
  bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) const;

  std::uint64_t size() const { return size_; }
  // The last-write time in local time.
  LocalDate lastWriteDate() const { return lastWrite_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  LocalDate lastWrite_;
};

}  // namespace vantrell
