// ex_unattend.dll: writes the list as an answer file's first-logon commands,
// into the file's existing content when it already exists.
#include "core/base/atomic_file.h"
#include "formats/unattend/unattend_format.h"

namespace {

void saveUnattend(const std::string& fileName, const vantrell::sdk::DocumentView& document) {
  std::string existing;
  vantrell::readWholeFile(fileName, existing);
  vantrell::replaceFileAtomically(fileName, vantrell::unattendformat::write(document, existing));
}

}  // namespace

VANTRELL_EXPORT_PLUGIN_VIEWS("Answer file first-logon commands (*.xml)|*.xml", saveUnattend)
