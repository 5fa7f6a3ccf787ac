// im_cmd.dll: reads an install batch file back into a list.
#include <stdexcept>

#include "core/base/atomic_file.h"
#include "formats/cmd/cmd_format.h"

namespace {

vantrell::sdk::LoadedDocument load(const std::string& fileName) {
  // Read piece by piece: only the rows are held, never the whole file.
  vantrell::cmdformat::FileReader reader;
  if (!vantrell::readFileInPieces(fileName, [&reader](std::string_view piece) { reader.feed(piece); }))
    throw std::runtime_error(fileName + ": No such file or directory");
  auto document = reader.finish();
  // Any other batch file would open as an empty list, ready to be saved over it.
  if (!document) throw std::runtime_error(fileName + " holds no install commands of this kind");
  return std::move(*document);
}

}  // namespace

VANTRELL_IMPORT_PLUGIN_ROWS(VT_DEFAULT_FILTER, load)
