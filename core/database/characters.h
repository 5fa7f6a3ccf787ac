#pragma once
// Cutting UTF-8 texts by characters (code points), never inside one.

#include <cstddef>
#include <string_view>

namespace vantrell {

// The first `count` characters of a UTF-8 text (all of it when shorter).
std::string_view firstCharacters(std::string_view utf8, std::size_t count);

}  // namespace vantrell
