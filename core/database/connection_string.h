#pragma once
// The database's connection strings: "Key=Value" pairs separated by ";", as
// OLE DB writes them. Only the file and the access mode matter here; every
// other key (Provider, Persist Security Info...) is accepted and ignored.

#include <filesystem>
#include <string>
#include <string_view>

namespace vantrell {

enum class AccessMode { Read, ReadWrite };

struct ConnectionString {
  std::filesystem::path dataSource;
  AccessMode mode = AccessMode::ReadWrite;
};

// Keys compare without letter case; values are trimmed, and a value in double
// or single quotes is taken as written with its doubled quotes made single.
// "Mode" lists access words separated by "|": "Read" alone opens for reading,
// "Write" or "ReadWrite" for writing, "Share ..." words are ignored; without
// a Mode the file is opened for writing. Raises std::invalid_argument for a
// missing or empty Data Source, an unknown mode word or an unclosed quote.
ConnectionString parseConnectionString(std::string_view text);

// The connection string of the program database file: the provider's usual
// form, with the file quoted only when its name would otherwise not read back.
std::string programDatabaseConnectionString(const std::filesystem::path& file, AccessMode mode);

}  // namespace vantrell
