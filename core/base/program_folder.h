#pragma once

#include <filesystem>

namespace vantrell {

// The folder of the running executable: every file of the program lives there.
std::filesystem::path programFolder();

}  // namespace vantrell
