// im_json.dll: reads a document written by ex_json.dll or by a script.
#include <stdexcept>

#include "core/base/atomic_file.h"
#include "formats/json/json_format.h"

namespace {

vantrell::sdk::Document loadJson(const std::string& fileName) {
  std::string text;
  if (!vantrell::readWholeFile(fileName, text)) throw std::runtime_error(fileName + ": No such file or directory");
  return vantrell::jsonformat::read(text);
}

}  // namespace

VANTRELL_IMPORT_PLUGIN("Vantrell document (*.json)|*.json", loadJson)
