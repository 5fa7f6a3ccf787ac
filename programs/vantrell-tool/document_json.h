#pragma once
// The document as JSON, in the shape scripts rely on:
// {"title", "programPath", "cmdow", "increment", "rows": [{"description", "programFile", "parameters"}]}.
// Texts that are not UTF-8 are decoded as Windows-1252.

#include <nlohmann/json.hpp>

#include "core/document/document.h"

namespace vantrell {

nlohmann::ordered_json documentToJson(const Document& document);

}  // namespace vantrell
