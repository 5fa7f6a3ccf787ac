#pragma once
// A text as a JSON string, escaped exactly as the JSON library dumps one
// (quotes, backslashes and control characters, the common ones in their short
// form, the rest as it is), so that documents written piece by piece read the
// same as the library's. Texts that are not UTF-8 are decoded as
// Windows-1252 first.

#include <string>
#include <string_view>

namespace vantrell {

void appendJsonString(std::string& out, std::string_view text);

}  // namespace vantrell
