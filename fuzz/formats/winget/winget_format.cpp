// Any bytes as a winget package list for im_winget.dll: reading either fails
// with a message or gives only winget install commands, and the tolerant
// reader behind the fast path agrees.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "formats/winget/winget_format.h"

namespace {

std::optional<vantrell::sdk::Document> readOrNothing(const std::string& text, bool tolerantly) {
  try {
    return tolerantly ? vantrell::wingetformat::readTolerantly(text)
                      : vantrell::sdk::toDocument(vantrell::wingetformat::read(text));
  } catch (const std::runtime_error& error) {
    if (!*error.what()) std::abort();
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<vantrell::sdk::Document> read = readOrNothing(text, false);
  if (read != readOrNothing(text, true)) std::abort();
  if (!read) return 0;
  for (const auto& row : read->rows)
    if (row.programFile != "winget" || !row.parameters.starts_with("install --id ") ||
        row.parameters.find_first_of("&|<>^\"%") != std::string::npos)
      std::abort();
  return 0;
}
