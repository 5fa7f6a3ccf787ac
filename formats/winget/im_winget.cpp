// im_winget.dll: turns a winget package list into install commands.
#include <stdexcept>

#include "core/base/atomic_file.h"
#include "formats/winget/winget_format.h"

namespace {

vantrell::sdk::Document loadWinget(const std::string& fileName) {
  std::string text;
  if (!vantrell::readWholeFile(fileName, text)) throw std::runtime_error(fileName + ": No such file or directory");
  return vantrell::wingetformat::read(text);
}

}  // namespace

VANTRELL_IMPORT_PLUGIN("winget package list (*.json)|*.json", loadWinget)
