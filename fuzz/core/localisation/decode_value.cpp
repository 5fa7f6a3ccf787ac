// Any bytes as a quoted value: decoding never fails, and a value built by
// quoting a text decodes back to that text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/localisation/str_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)vantrell::DecodeValue(text);
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  quoted += '\'';
  if (vantrell::DecodeValue(quoted) != text) std::abort();
  return 0;
}
