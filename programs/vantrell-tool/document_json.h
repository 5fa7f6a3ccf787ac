#pragma once
// The document as JSON, in the shape scripts rely on:
// {"title", "programPath", "cmdow", "increment", "rows": [{"description", "programFile", "parameters"}]},
// laid out as nlohmann's dump with an indent of 2. Texts that are not UTF-8
// are decoded as Windows-1252.

#include <ostream>

#include "core/document/document.h"

namespace vantrell {

// Written row by row, so a large document is never held a second time as a tree.
void writeDocumentJson(std::ostream& out, const Document& document);

}  // namespace vantrell
