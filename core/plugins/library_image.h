#pragma once
// What the loader would map of a library file, checked against the file's
// size before the library is loaded.

#include <filesystem>
#include <optional>
#include <string>

namespace vantrell {

// Why the library file cannot be loaded whole, in the current language, or none when every part the
// loader maps lies within the file (or the file is no library of this
// system's kind, which the loader reports itself).
std::optional<std::string> cutShortReason(const std::filesystem::path& path);

}  // namespace vantrell
