#include "core/base/program_folder.h"

#include <stdexcept>
#include <system_error>

namespace vantrell {

std::filesystem::path programFile() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Never the current folder instead: plug-ins must load from the program's own folder only.
  if (ec || !exe.is_absolute())
    throw std::runtime_error("Cannot find the folder of the running program (/proc/self/exe: " + ec.message() + ").");
  return exe;
}

std::filesystem::path programFolder() { return programFile().parent_path(); }

}  // namespace vantrell
