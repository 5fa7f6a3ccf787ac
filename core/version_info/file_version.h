#pragma once
// The version record of a file on disk: a Windows PE file's version resource,
// or the record our own binaries carry on systems without resources.

#include <filesystem>
#include <optional>

#include "core/base/readable_file.h"
#include "core/version_info/fixed_file_info.h"

namespace vantrell::version_info {

std::optional<FileVersion> readVersion(const ReadAt& read);

std::optional<FileVersion> readFileVersion(const ReadableFile& file);

// None also when the file cannot be opened or is no regular file.
std::optional<FileVersion> readFileVersion(const std::filesystem::path& file);

}  // namespace vantrell::version_info
