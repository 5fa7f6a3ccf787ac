#include "core/base/file_error.h"

#include <cerrno>
#include <string>

namespace vantrell {
namespace {

std::string englishOf(FileFailure failure, const std::string& path) {
  switch (failure) {
    case FileFailure::NotRegular:
      return path + " is not a regular file";
    case FileFailure::ReadOnly:
      return path + " is read-only";
    case FileFailure::CreateBeside:
      return "create a temporary file beside " + path;
    case FileFailure::CreateIn:
      return "create a file in " + path;
    case FileFailure::Write:
      return "write " + path;
    case FileFailure::Replace:
      break;
  }
  return "replace " + path;
}

}  // namespace

FileError::FileError(FileFailure failure, std::filesystem::path path, int error)
    : std::system_error(error, std::generic_category(), englishOf(failure, path.string())),
      failure_(failure),
      path_(std::move(path)) {}

void throwFileError(FileFailure failure, const std::filesystem::path& path) {
  const int error = errno;
  throw FileError(failure, path, error);
}

}  // namespace vantrell
