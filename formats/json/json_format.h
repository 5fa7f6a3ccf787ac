#pragma once
// The document as JSON, in the shape vantrell-tool read prints:
// {"title", "programPath", "cmdow", "increment", "rows": [{"description", "programFile", "parameters"}]}.

#include <string>
#include <string_view>

#include "sdk/vantrell_plugin.hpp"

namespace vantrell::jsonformat {

// Texts that are not valid UTF-8 are written decoded as Windows-1252.
std::string write(const sdk::Document& document);

// Strict: anything but exactly that shape throws std::runtime_error naming the line and column.
sdk::Document read(std::string_view text);

}  // namespace vantrell::jsonformat
