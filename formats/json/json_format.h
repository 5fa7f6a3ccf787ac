#pragma once
// The document as JSON, in the shape vantrell-tool read prints:
// {"title", "programPath", "cmdow", "increment", "rows": [{"description", "programFile", "parameters"}]}.

#include <cstddef>
#include <string>
#include <string_view>

#include "sdk/vantrell_plugin.hpp"

namespace vantrell::jsonformat {

// Texts that are not valid UTF-8 are written decoded as Windows-1252.
std::string write(const sdk::DocumentView& document);

// Strict: anything but exactly that shape throws std::runtime_error naming the
// line and column. A text with room for kReadPadding more bytes is parsed where
// it stands, else copied first.
sdk::LoadedDocument read(const std::string& text);
constexpr std::size_t kReadPadding = 64;

// The same reader without its fast path for well-formed documents, which
// read() falls back to for the error's position.
sdk::Document readReportingPositions(std::string_view text);

}  // namespace vantrell::jsonformat
