#pragma once
// The version resource of a Windows PE file (.exe, .dll; 32- and 64-bit).

#include <optional>

#include "core/version_info/fixed_file_info.h"

namespace vantrell::version_info {

// The fixed version of the file's first version resource; none when the data
// is no PE file, carries no version resource, or any part of it is cut or
// points outside the file.
std::optional<FileVersion> readPeVersion(const ReadAt& read);

}  // namespace vantrell::version_info
