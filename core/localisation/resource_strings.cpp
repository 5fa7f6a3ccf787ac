/*
 * Serves the program's texts through one atomic loader pointer that can be swapped while other
 * threads read, and fills arguments into message patterns.
 */
#include "core/localisation/resource_strings.h"

#include <atomic>

namespace vantrell {
namespace {

// Constant-initialised with the built-in loader, so a text requested during static initialisation
// finds a loader in place.
std::atomic<ResStringLoader> loader{&builtInResString};

}  // namespace

const std::vector<ResourceString>& allResourceStrings() {
#define VANTRELL_LIST_RESOURCE_STRING(name, id, text) res::name,
  static const std::vector<ResourceString> all = {VANTRELL_RESOURCE_STRINGS(VANTRELL_LIST_RESOURCE_STRING)};
#undef VANTRELL_LIST_RESOURCE_STRING

  return all;
}

std::string LoadResString(const ResourceString& resource) { return loader.load(std::memory_order_acquire)(resource); }

std::string builtInResString(const ResourceString& resource) { return std::string(resource.text); }

ResStringLoader exchangeResStringLoader(ResStringLoader replacement) {
  return loader.exchange(replacement, std::memory_order_acq_rel);
}

// Inserted arguments are not scanned again, so a "%s" inside one stays literal. "%s: 100%%" with
// {"a"} gives "a: 100%"; a lone final "%" is copied, and surplus arguments are ignored.
std::string formatMessage(std::string_view pattern, const std::vector<std::string>& arguments) {
  std::string result;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == '%')) {
      if (pattern[++i] == '%')
        result += '%';
      else if (next < arguments.size())
        result += arguments[next++];
      continue;
    }
    result += pattern[i];
  }
  return result;
}

}  // namespace vantrell
