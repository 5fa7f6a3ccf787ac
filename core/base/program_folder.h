#pragma once

#include <filesystem>

namespace vantrell {

// The running executable, its name as the file system holds it (which need
// not be valid UTF-8). Raises a clear error when the system cannot say which it is.
std::filesystem::path programFile();

// The folder of the running executable: every file of the program lives there.
std::filesystem::path programFolder();

}  // namespace vantrell
