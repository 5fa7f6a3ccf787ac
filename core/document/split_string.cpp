/*
 * Cuts a text from left to right by shrinking a view of it past each separator found. SplitString
 * runs the same loop and then copies the views into strings, so its result can outlive the text.
 */
#include "core/document/split_string.h"

#include <stdexcept>

namespace vantrell {

void splitStringInto(std::string_view text, std::string_view separator, std::vector<std::string_view>& pieces) {
  // An empty separator would be found at position 0 every time and remove nothing, so the loop
  // would never end.
  if (separator.empty()) throw std::invalid_argument("SplitString needs a separator");
  pieces.clear();
  for (auto at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
    pieces.push_back(text.substr(0, at));
    text.remove_prefix(at + separator.size());
  }
  if (!text.empty()) pieces.push_back(text);
}

TSplitArray SplitString(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  splitStringInto(text, separator, pieces);
  return TSplitArray(pieces.begin(), pieces.end());
}

}  // namespace vantrell
