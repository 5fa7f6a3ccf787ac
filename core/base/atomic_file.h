#pragma once
// Whole-file replacement that never leaves a truncated file behind: the new
// content goes to a temporary file in the same folder, is flushed to disk and
// then renamed over the target. On any failure the target is untouched.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vantrell {

// Reads a whole file. Returns false when it does not exist; throws
// std::system_error when it exists but cannot be read, and a FileError
// (file_error.h) when it is no regular file (a FIFO, a device, a folder).
bool readWholeFile(const std::filesystem::path& path, std::string& content);

// The same, handing the content over in pieces as it is read.
bool readFileInPieces(const std::filesystem::path& path, const std::function<void(std::string_view)>& piece);

// Throws the FileError that replaceFileAtomically refuses `target` with before
// it writes anything: the file is there and no regular file, or read-only.
void requireReplaceable(const std::filesystem::path& target);

// Throws FileError (file_error.h) when the file cannot be replaced. beforeReplace, if
// given, runs with the finished temporary file just before the rename.
void replaceFileAtomically(const std::filesystem::path& target, std::string_view content,
                           const std::function<void(const std::filesystem::path&)>& beforeReplace = {});

}  // namespace vantrell
