#pragma once
// The version record of an ELF file built by this project: the fixed version
// record kept in the section ".vantrell_version".

#include <optional>

#include "core/version_info/fixed_file_info.h"

namespace vantrell::version_info {

inline constexpr char kVersionSectionName[] = ".vantrell_version";

// None when the data is no little-endian ELF file or holds no such section.
std::optional<FileVersion> readElfVersion(const ReadAt& read);

}  // namespace vantrell::version_info
