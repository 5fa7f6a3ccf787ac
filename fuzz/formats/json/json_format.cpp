// Any bytes as a document for im_json.dll: reading either fails with a
// message or gives a document that writes and reads back the same, and the
// reader behind the fast path agrees on both.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "formats/json/json_format.h"

namespace {

std::optional<vantrell::sdk::Document> readOrNothing(std::string_view text, bool reportingPositions) {
  try {
    return reportingPositions ? vantrell::jsonformat::readReportingPositions(text)
                              : vantrell::sdk::toDocument(vantrell::jsonformat::read(std::string(text)));
  } catch (const std::runtime_error& error) {
    if (!*error.what()) std::abort();
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<vantrell::sdk::Document> read = readOrNothing(text, false);
  if (read != readOrNothing(text, true)) std::abort();
  if (!read) return 0;
  const std::string written = vantrell::jsonformat::write(vantrell::sdk::viewOf(*read));
  if (readOrNothing(written, false) != read) std::abort();
  return 0;
}
