// ex_json.dll: writes the whole document as JSON.
#include "core/base/atomic_file.h"
#include "formats/json/json_format.h"

namespace {

void saveJson(const std::string& fileName, const vantrell::sdk::DocumentView& document) {
  vantrell::replaceFileAtomically(fileName, vantrell::jsonformat::write(document));
}

}  // namespace

VANTRELL_EXPORT_PLUGIN_VIEWS("Vantrell document (*.json)|*.json", saveJson)
