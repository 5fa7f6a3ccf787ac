#include "core/base/batch_program_path.h"

#include <string>

#include "core/base/ascii_case.h"

namespace vantrell {
namespace {

// Whether the path ends in %~dp0 or the like: drive, path and short-name
// modifiers of a batch argument, the path among them.
bool endsWithArgumentFolder(std::string_view path) {
  const auto tilde = path.rfind("%~");
  if (tilde == std::string_view::npos || path.size() - tilde < 4 || path.back() < '0' || path.back() > '9')
    return false;
  const std::string modifiers = toLowerAscii(path.substr(tilde + 2, path.size() - tilde - 3));
  return modifiers.find('p') != std::string::npos && modifiers.find_first_not_of("dps") == std::string::npos;
}

}  // namespace

std::size_t trailingBackslashes(std::string_view text) {
  const std::size_t last = text.find_last_not_of('\\');
  return last == std::string_view::npos ? text.size() : text.size() - 1 - last;
}

std::size_t expandedTrailingBackslashes(std::string_view programPath) {
  return trailingBackslashes(programPath) + (endsWithArgumentFolder(programPath) ? 1 : 0);
}

std::size_t percentToken(std::string_view text, bool& isProgramPath) {
  isProgramPath = text.size() >= 4 && equalsIgnoringAsciiCase(text.substr(0, 4), "%PP%");
  if (isProgramPath) return 4;
  return text.starts_with("%%") ? 2 : 0;
}

}  // namespace vantrell
