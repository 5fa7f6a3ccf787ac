#pragma once
// A program folder for a test: a temporary folder with chosen plug-ins copied in.

#include <filesystem>
#include <initializer_list>

#include "tests/common/temp_dir.h"

namespace vantrell::test {

inline void copyPlugins(const std::filesystem::path& folder, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const std::filesystem::path built = std::filesystem::path(VANTRELL_TEST_PLUGIN_DIR) / name;
    const std::filesystem::path shipped = std::filesystem::path(VANTRELL_PROGRAM_DIR) / name;
    std::filesystem::copy_file(std::filesystem::exists(built) ? built : shipped, folder / name);
  }
}

}  // namespace vantrell::test
