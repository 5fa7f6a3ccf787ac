#pragma once
// vantrell-tool db: the program database from the command line, with the same
// data layer and the same cut and store rules as the dialogs.

#include <span>

namespace vantrell::tool {

// list | add ... | find NAME, each with an optional --database FILE.
int databaseCommand(std::span<char*> arguments);

}  // namespace vantrell::tool
