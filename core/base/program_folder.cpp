#include "core/base/program_folder.h"

#include <system_error>

namespace vantrell {

std::filesystem::path programFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path();
  return exe.parent_path();
}

}  // namespace vantrell
