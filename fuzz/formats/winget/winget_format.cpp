// Any bytes as a winget package list for im_winget.dll: reading either fails
// with a message or gives only winget install commands.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "formats/winget/winget_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vantrell::sdk::Document read;
  try {
    read = vantrell::wingetformat::read(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::runtime_error& error) {
    if (!*error.what()) std::abort();
    return 0;
  }
  for (const auto& row : read.rows)
    if (row.programFile != "winget" || !row.parameters.starts_with("install --id ") ||
        row.parameters.find_first_of("&|<>^\"%") != std::string::npos)
      std::abort();
  return 0;
}
