// Any bytes as a batch file for im_cmd.dll's parser: reading never fails, and
// whatever it reads, if the writer accepts it, reads back the same.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "formats/cmd/cmd_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vantrell::sdk::Document read = vantrell::cmdformat::read(text);
  std::string written;
  try {
    written = vantrell::cmdformat::write(read);
  } catch (const std::runtime_error&) {
    return 0;  // beyond what the format holds (line breaks, too many entries)
  }
  if (!(vantrell::cmdformat::read(written) == read)) std::abort();
  return 0;
}
