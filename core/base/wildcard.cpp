/*
 * Tries the cheapest test first: a plain comparison of endings, then the general matcher, then
 * that matcher again without a final ".*" for names that have no dot.
 */
#include "core/base/wildcard.h"

#include "core/base/ascii_case.h"

namespace vantrell {
namespace {

// On a mismatch, returns to the latest star and lets it take one more character. With "aab" and
// "*ab", the star first takes nothing, fails at the second "a", then takes one "a" and matches.
bool glob(std::string_view name, std::string_view mask) {
  std::size_t n = 0;
  std::size_t m = 0;
  std::size_t starMask = std::string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && toLowerAscii(mask[m]) == toLowerAscii(name[n])))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool matchesWildcard(std::string_view name, std::string_view mask) {
  // The usual mask, "*.dll" and its like, asks only how the name ends.
  if (mask.size() > 1 && mask[0] == '*' && mask.find_first_of("*?", 1) == std::string_view::npos) {
    const std::string_view end = mask.substr(1);
    return name.size() >= end.size() && equalsIgnoringAsciiCase(name.substr(name.size() - end.size()), end);
  }
  if (glob(name, mask)) return true;
  // "readme" matches "read*.*" here, through "read*".
  return mask.ends_with(".*") && name.find('.') == std::string_view::npos &&
         glob(name, mask.substr(0, mask.size() - 2));
}

}  // namespace vantrell
