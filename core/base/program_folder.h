#pragma once

#include <filesystem>

namespace vantrell {

// The folder of the running executable: every file of the program lives there.
// Raises a clear error when the system cannot say which it is.
std::filesystem::path programFolder();

}  // namespace vantrell
