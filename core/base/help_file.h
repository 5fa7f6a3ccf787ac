#pragma once
// The user guide ships twice in the program folder: as compiled help files,
// which Windows shows with its help viewer, and as the HTML pages they are
// made of, for desktops where nothing is registered to show compiled help.

#include <filesystem>
#include <optional>

namespace vantrell {

// The HTML guide's first page, relative to the program folder.
inline const std::filesystem::path kHtmlGuide = std::filesystem::path("help") / "index.html";

// The file to show for a request of the compiled help file `compiled`
// (relative to the program folder): that file where the desktop can show it
// and it exists, else the HTML guide; nothing when neither can be shown.
std::optional<std::filesystem::path> helpFileToShow(const std::filesystem::path& programFolder,
                                                    const std::filesystem::path& compiled, bool compiledHelpViewer);

}  // namespace vantrell
