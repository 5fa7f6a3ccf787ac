// ex_cmd.dll: writes the list as an install batch file.
#include "core/base/atomic_file.h"
#include "formats/cmd/cmd_format.h"

namespace {

void save(const std::string& fileName, const vantrell::sdk::DocumentView& document) {
  vantrell::replaceFileAtomically(fileName, vantrell::cmdformat::write(document));
}

}  // namespace

VANTRELL_EXPORT_PLUGIN_VIEWS(VT_DEFAULT_FILTER, save)
