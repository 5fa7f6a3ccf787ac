#pragma once

#include <stdexcept>

namespace vantrell::tool {

// A command line the tool cannot take: reported with the usage, exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace vantrell::tool
