#pragma once
// Where a place in a text stands, as the readers' errors name it.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrell {

// "line L, column C" of the byte at offset (both counted from 1, columns in
// bytes; a line ends at LF, CR LF or a CR alone); an offset beyond the text
// stands at its end.
std::string lineAndColumn(std::string_view text, std::size_t offset);

}  // namespace vantrell
