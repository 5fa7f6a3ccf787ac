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

// One row of a document's "rows" array, laid out as the library dumps it
// with an indent of 2; the separator before it is the caller's.
void appendJsonRow(std::string& out, std::string_view description, std::string_view programFile,
                   std::string_view parameters);

}  // namespace vantrell
