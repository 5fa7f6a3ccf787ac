#include "core/database/characters.h"

namespace vantrell {

std::string_view firstCharacters(std::string_view utf8, std::size_t count) {
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    // Every byte that is not a continuation byte (10xxxxxx) starts a character.
    if ((static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) continue;
    if (count-- == 0) return utf8.substr(0, at);
  }
  return utf8;
}

}  // namespace vantrell
