#pragma once
// A file that is written piece by piece in a staging folder and appears at
// its destination only when it is complete: committing flushes it and renames
// it over the destination in one step; dropping it uncommitted deletes it, so
// the destination keeps its old content.

#include <filesystem>
#include <string>
#include <string_view>

namespace vantrell {

class StagingFile {
 public:
  // Throws std::system_error when no file can be created in `folder`.
  explicit StagingFile(const std::filesystem::path& folder);
  ~StagingFile();
  StagingFile(const StagingFile&) = delete;
  StagingFile& operator=(const StagingFile&) = delete;

  void append(std::string_view bytes);
  // Moves the file to `destination` (its folder must be on the same file
  // system). A replaced file's permissions are kept; a new file gets
  // `newFileMode`. Throws std::system_error and leaves the destination alone
  // on failure.
  void commitTo(const std::filesystem::path& destination, unsigned newFileMode);

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace vantrell
