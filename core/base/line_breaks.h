#pragma once
// Line ends as text files from any desktop have them: CR, LF or CRLF.

#include <cstddef>
#include <cstring>

namespace vantrell {

// The first CR or LF in [begin, begin + size), or begin + size when there is none.
inline const char* findLineBreak(const char* begin, std::size_t size) {
  const void* lf = std::memchr(begin, '\n', size);
  const std::size_t limit = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : size;
  const void* cr = std::memchr(begin, '\r', limit);
  return cr ? static_cast<const char*>(cr) : begin + limit;
}

}  // namespace vantrell
