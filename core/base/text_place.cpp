#include "core/base/text_place.h"

#include <algorithm>

namespace vantrell {

std::string lineAndColumn(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  const auto line = std::count(before.begin(), before.end(), '\n') + 1;
  const auto lastFeed = before.rfind('\n');
  const std::size_t column = lastFeed == std::string_view::npos ? before.size() + 1 : before.size() - lastFeed;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace vantrell
