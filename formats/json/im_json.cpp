// im_json.dll: reads a document written by ex_json.dll or by a script.
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/base/atomic_file.h"
#include "formats/json/json_format.h"

namespace {

vantrell::sdk::LoadedDocument loadJson(const std::string& fileName) {
  std::string text;
  std::error_code error;
  const auto size = std::filesystem::file_size(fileName, error);
  // The size is only a hint, so a failure to get it is ignored here. The spare kReadPadding bytes
  // of capacity let the fast parser work in this string instead of copying it first.
  if (!error) text.reserve(static_cast<std::size_t>(size) + vantrell::jsonformat::kReadPadding);
  if (!vantrell::readWholeFile(fileName, text)) throw std::runtime_error(fileName + ": No such file or directory");
  return vantrell::jsonformat::read(text);
}

}  // namespace

VANTRELL_IMPORT_PLUGIN_ROWS("Vantrell document (*.json)|*.json", loadJson)
