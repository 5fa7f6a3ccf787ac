#pragma once
// The package list `winget export` writes: {"Sources": [{"SourceDetails": {"Name"},
// "Packages": [{"PackageIdentifier"}]}]}, one install command per package.

#include <string_view>

#include "sdk/vantrell_plugin.hpp"

namespace vantrell::wingetformat {

// Unknown fields are ignored; a wrong shape throws std::runtime_error.
sdk::Document read(std::string_view text);

}  // namespace vantrell::wingetformat
