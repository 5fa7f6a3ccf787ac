#pragma once
// Turning a program picked from the database into command rows.

#include <cstddef>
#include <optional>

#include "core/database/programs_table.h"
#include "core/document/document.h"

namespace vantrell {

// The program's own row goes after the selected row (or at the end), with the
// name as its description; each non-empty extra command follows at the end of
// the list as a "*" row, split at its blanks into program file and parameters.
// Extract plays no part. The document counts this as a change.
void addProgramRows(Document& document, std::optional<std::size_t> selected, const ProgramRecord& program);

}  // namespace vantrell
