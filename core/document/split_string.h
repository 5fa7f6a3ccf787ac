#pragma once
// Splitting a text at every occurrence of a separator.

#include <string>
#include <string_view>
#include <vector>

namespace vantrell {

using TSplitArray = std::vector<std::string>;

// Every separator ends a piece (so adjacent separators give an empty piece);
// what follows the last separator is a piece only when it is not empty.
TSplitArray SplitString(std::string_view text, std::string_view separator);

// The same pieces as views into text, into a buffer the caller reuses.
void splitStringInto(std::string_view text, std::string_view separator, std::vector<std::string_view>& pieces);

}  // namespace vantrell
