/*
 * Builds one row of display texts for a file, opening it once and taking version, size and date
 * from that one handle.
 */
#include "core/version_info/file_listing.h"

#include <cstdio>
#include <system_error>

#include "core/version_info/file_version.h"

namespace vantrell::version_info {

std::string sizeText(std::uint64_t bytes) { return std::to_string(bytes / 1024) + " kb"; }

// Day 7, month 3, year 2024 with '.' gives "07.03.2024".
std::string dateText(const LocalDate& date, char separator) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d%c%02d%c%04d", date.day, separator, date.month, separator, date.year);
  return text;
}

FileListing listFile(const std::filesystem::path& file, char dateSeparator) {
  // The name is set before the file is opened, so it survives a failure to open.
  FileListing listing{file.filename().string(), {}, {}, {}};
  try {
    const ReadableFile opened(file);
    listing.version = formatVersion(readFileVersion(opened));
    listing.size = sizeText(opened.size());
    listing.date = dateText(opened.lastWriteDate(), dateSeparator);
  } catch (const std::system_error&) {
  }
  return listing;
}

}  // namespace vantrell::version_info
