// Any bytes as an answer file for im_unattend.dll and as the file ex_unattend.dll
// writes into: reading either fails with a message or gives commands that,
// written into that same file, read back the same.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "core/base/ascii_case.h"
#include "formats/unattend/unattend_format.h"

namespace {

// Rows whose text the writer changes on purpose: "%PP%" is written out and a
// "*" description stands for its entry's.
bool writerChanges(const vantrell::sdk::Row& row) {
  const std::string line = vantrell::toLowerAscii(row.programFile + row.parameters);
  return line.find("%pp%") != std::string::npos || row.description == "*";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vantrell::sdk::Document read;
  try {
    read = vantrell::unattendformat::read(text);
  } catch (const std::runtime_error& error) {
    if (!*error.what()) std::abort();
    return 0;
  }
  for (const auto& row : read.rows)
    if (writerChanges(row)) return 0;
  std::string written;
  try {
    written = vantrell::unattendformat::write(read, text);
  } catch (const std::runtime_error&) {
    return 0;  // beyond the format's limits
  }
  const vantrell::sdk::Document again = vantrell::unattendformat::read(written);
  if (!(again.rows == read.rows) || again.programPath != read.programPath) std::abort();
  return 0;
}
