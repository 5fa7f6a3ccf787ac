#pragma once
// One row of the About box's file list: the file's name, version, size and
// last-write date as the list shows them.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/base/readable_file.h"

namespace vantrell::version_info {

struct FileListing {
  std::string fileName;
  std::string version;
  std::string size;
  std::string date;
  bool operator==(const FileListing&) const = default;
};

// Whole kilobytes, the remainder dropped, then " kb".
std::string sizeText(std::uint64_t bytes);

// "dd/mm/yyyy" with the separator in place of "/".
std::string dateText(const LocalDate& date, char separator);

// A file that cannot be opened shows its name with the other texts empty.
FileListing listFile(const std::filesystem::path& file, char dateSeparator);

}  // namespace vantrell::version_info
