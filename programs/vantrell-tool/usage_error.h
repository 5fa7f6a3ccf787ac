#pragma once

#include <stdexcept>

namespace vantrell::tool {

// A wrong command line: reported with the usage text and exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace vantrell::tool
