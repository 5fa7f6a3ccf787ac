// im_unattend.dll: reads the first-logon commands of an answer file.
#include <stdexcept>
#include <utility>

#include "core/base/atomic_file.h"
#include "formats/unattend/unattend_format.h"

namespace {

vantrell::sdk::LoadedDocument loadUnattend(const std::string& fileName) {
  std::string text;
  if (!vantrell::readWholeFile(fileName, text)) throw std::runtime_error(fileName + ": No such file or directory");
  return vantrell::unattendformat::readRows(std::move(text));
}

}  // namespace

VANTRELL_IMPORT_PLUGIN_ROWS("Answer file first-logon commands (*.xml)|*.xml", loadUnattend)
