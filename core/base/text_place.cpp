#include "core/base/text_place.h"

#include <algorithm>

namespace vantrell {

std::string lineAndColumn(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  // A line ends at a line feed, a CR LF pair or a CR alone (files of old
  // editors), as the editors that show the line count them.
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (before[i] == '\r' || before[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(before.size() - lineStart + 1);
}

}  // namespace vantrell
