#pragma once

#include <string_view>

namespace vantrell {

// File-name matching as the Windows file functions do it, on every OS: "*"
// matches any run of characters, "?" any one, letters match without regard
// to ASCII case, and a mask ending in ".*" also matches a name without any
// extension ("*.*" matches every name).
bool matchesWildcard(std::string_view name, std::string_view mask);

}  // namespace vantrell
