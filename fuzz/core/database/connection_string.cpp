// Any bytes as a connection string: parsing either names a file or refuses
// with invalid_argument; and any file name (no NUL) written into the program
// database's connection string reads back exactly, in both modes.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/database/connection_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto parsed = vantrell::parseConnectionString(text);
    if (parsed.dataSource.empty()) std::abort();
  } catch (const std::invalid_argument&) {
  }

  if (text.empty() || text.find('\0') != std::string_view::npos) return 0;
  for (const auto mode : {vantrell::AccessMode::Read, vantrell::AccessMode::ReadWrite}) {
    const auto parsed =
        vantrell::parseConnectionString(vantrell::programDatabaseConnectionString(std::string(text), mode));
    if (parsed.dataSource != std::string(text) || parsed.mode != mode) std::abort();
  }
  return 0;
}
