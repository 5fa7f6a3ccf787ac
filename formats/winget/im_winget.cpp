// im_winget.dll: turns a winget package list into install commands.
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/base/atomic_file.h"
#include "formats/winget/winget_format.h"

namespace {

vantrell::sdk::LoadedDocument loadWinget(const std::string& fileName) {
  std::string text;
  std::error_code error;
  const auto size = std::filesystem::file_size(fileName, error);
  // Spare capacity past the end of the text is what lets simdjson parse a string without first
  // copying it into a padded buffer. A failed size query only skips the reservation; the read
  // below decides about errors.
  if (!error) text.reserve(static_cast<std::size_t>(size) + vantrell::wingetformat::kReadPadding);
  if (!vantrell::readWholeFile(fileName, text)) throw std::runtime_error(fileName + ": No such file or directory");
  return vantrell::wingetformat::read(text);
}

}  // namespace

VANTRELL_IMPORT_PLUGIN_ROWS("winget package list (*.json)|*.json", loadWinget)
