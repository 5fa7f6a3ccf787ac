#pragma once
// The package list `winget export` writes: {"Sources": [{"SourceDetails": {"Name"},
// "Packages": [{"PackageIdentifier"}]}]}, one install command per package.

#include <cstddef>
#include <string>
#include <string_view>

#include "sdk/vantrell_plugin.hpp"

namespace vantrell::wingetformat {

// Unknown fields are ignored; a wrong shape throws std::runtime_error. A text
// with room for kReadPadding more bytes is parsed where it stands.
sdk::LoadedDocument read(const std::string& text);
constexpr std::size_t kReadPadding = 64;

// The reader behind read()'s fast path for lists as winget writes them: it
// also takes trailing commas, comments and a byte-order mark, and names the
// line and column of an error.
sdk::Document readTolerantly(std::string_view text);

}  // namespace vantrell::wingetformat
