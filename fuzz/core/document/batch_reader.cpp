// Any bytes as a batch file: reading never fails, and reading the same bytes
// in pieces of any size gives the same document as reading them at once.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/document/batch_reader.h"

namespace {

vantrell::Document read(std::string_view text, std::size_t chunk) {
  vantrell::Document document;
  vantrell::BatchReader reader(document);
  for (std::size_t at = 0; at < text.size(); at += chunk) reader.feed(text.substr(at, chunk));
  reader.finishFile();
  return document;
}

bool same(const vantrell::Document& a, const vantrell::Document& b) {
  if (a.rowCount() != b.rowCount() || !(a.header() == b.header())) return false;
  for (std::size_t i = 0; i < a.rowCount(); ++i)
    if (!(a.row(i) == b.row(i))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 16;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const vantrell::Document whole = read(text, text.size() + 1);
  if (!same(whole, read(text, chunk))) std::abort();
  if (whole.unsavedChanges()) std::abort();
  return 0;
}
