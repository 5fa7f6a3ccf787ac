// Any bytes as a document for im_json.dll: reading either fails with a
// message or gives a document that writes and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "formats/json/json_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vantrell::sdk::Document read;
  try {
    read = vantrell::jsonformat::read(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::runtime_error& error) {
    if (!*error.what()) std::abort();
    return 0;
  }
  if (!(vantrell::jsonformat::read(vantrell::jsonformat::write(read)) == read)) std::abort();
  return 0;
}
