#pragma once
// A file operation that failed, with the step it failed at and the file, so
// that the layer showing it can word it in the language shown; what() stays
// the English of command-line output.

#include <filesystem>
#include <system_error>

namespace vantrell {

enum class FileFailure {
  NotRegular,    // a folder, a device or a pipe where a file was meant
  ReadOnly,      // a read-only file is never replaced
  CreateBeside,  // no temporary file could be made beside the file
  CreateIn,      // no file could be made in the folder
  Write,         // writing, flushing or closing the file
  Replace,       // putting the file in place of another, or keeping that one
};

class FileError : public std::system_error {
 public:
  FileError(FileFailure failure, std::filesystem::path path, int error);

  FileFailure failure() const { return failure_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  FileFailure failure_;
  std::filesystem::path path_;
};

// Throws the FileError of a system call that failed just now, with its errno.
[[noreturn]] void throwFileError(FileFailure failure, const std::filesystem::path& path);

}  // namespace vantrell
