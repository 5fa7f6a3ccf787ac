// im_cmd.dll: reads an install batch file back into a list.
#include <stdexcept>

#include "core/base/atomic_file.h"
#include "formats/cmd/cmd_format.h"

namespace {

vantrell::sdk::Document load(const std::string& fileName) {
  std::string text;
  if (!vantrell::readWholeFile(fileName, text)) throw std::runtime_error(fileName + ": No such file or directory");
  return vantrell::cmdformat::read(text);
}

}  // namespace

VANTRELL_IMPORT_PLUGIN(VT_DEFAULT_FILTER, load)
