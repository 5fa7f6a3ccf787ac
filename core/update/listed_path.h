#pragma once
// Where a name from the update source may be written: only inside the
// program folder. Both "/" and "\" separate folders in such a name, as they do
// on the desktops the update files are published for.

#include <filesystem>
#include <string_view>

namespace vantrell::update {

// The folder that holds downloads until they are complete and verified.
inline constexpr std::string_view kStagingFolder = ".update-staging";

// The local path of a listed name inside `programFolder`. Throws
// std::runtime_error naming the file when it is empty, absolute, has a drive
// letter, contains a ".." segment, points into the staging folder or would
// land outside the program folder through a link.
std::filesystem::path localPathOf(const std::filesystem::path& programFolder, std::string_view name);

}  // namespace vantrell::update
