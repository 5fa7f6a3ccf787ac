#pragma once
// A file that is written piece by piece in a staging folder and appears at
// its destination only when it is complete: committing flushes it and renames
// it over the destination in one step; dropping it uncommitted deletes it, so
// the destination keeps its old content. A committed file can be taken back,
// so that a group of files is installed whole or not at all.

#include <filesystem>
#include <string>
#include <string_view>

namespace vantrell {

class StagingFile {
 public:
  // Throws FileError (file_error.h) when no file can be created in `folder`.
  explicit StagingFile(const std::filesystem::path& folder);
  ~StagingFile();
  StagingFile(const StagingFile&) = delete;
  StagingFile& operator=(const StagingFile&) = delete;

  void append(std::string_view bytes);
  // Flushes the file and closes it, with the permissions it is to have at
  // `destination` (its folder must be on the same file system): a replaced
  // file's are kept, a new file gets `newFileMode`. The file then waits,
  // complete and holding no descriptor, for commit(), so that several can
  // wait until all of them are checked.
  void complete(const std::filesystem::path& destination, unsigned newFileMode);
  // Moves the completed file to its destination, making its folder when
  // missing, and keeps the file it replaces in the staging folder until this
  // object goes. Both throw FileError (commit() also std::filesystem's error
  // for a folder it cannot make) and leave the destination alone on failure.
  void commit();
  // After commit(): puts back the file it replaced, or removes the new file
  // and the folders made for it when there was none. Never throws; answers
  // whether the destination is as it was before commit().
  bool undo() noexcept;

 private:
  void keepReplacedFile();

  std::string path_;
  std::filesystem::path destination_;
  // The replaced file, a link to it or a copy; empty when there was none.
  std::string kept_;
  // The outermost folder commit() made; empty when it made none.
  std::filesystem::path madeFolder_;
  int fd_ = -1;
};

}  // namespace vantrell
