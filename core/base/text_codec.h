#pragma once
// Texts are bytes: UTF-8 where they are valid UTF-8, otherwise Windows-1252,
// the code page of the desktops older files were written on.

#include <string>
#include <string_view>

namespace vantrell {

bool isValidUtf8(std::string_view bytes);

// The text as UTF-8: unchanged when it already is, else decoded as Windows-1252.
std::string toUtf8(std::string_view bytes);

}  // namespace vantrell
