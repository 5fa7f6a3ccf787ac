// Any bytes as a list value: splitting never fails, and quoted items joined
// with "," split back into the same items.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/localisation/str_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)vantrell::SplitListValue(text);
  // The bytes before the first zero, cut at every ';', as items.
  std::vector<std::string> items;
  std::string joined;
  const std::string_view usable = text.substr(0, text.find('\0'));
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = usable.find(';', begin);
    const std::string item(usable.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    items.push_back(item);
    if (!joined.empty() || items.size() > 1) joined += ',';
    joined += '\'';
    for (char c : item) {
      joined += c;
      if (c == '\'') joined += '\'';
    }
    joined += '\'';
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  if (vantrell::SplitListValue(joined) != items) std::abort();
  return 0;
}
