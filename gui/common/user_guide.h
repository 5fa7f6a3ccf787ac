#pragma once
// Opening the user guide, shared by every window with a Help command or a
// "?" button, so each shows the guide the desktop can show and reports one
// that is missing.

#include <filesystem>

namespace vantrell {

class Desktop;

// Opens the compiled help file `compiled` (relative to the program folder)
// where the desktop can show it, else the HTML guide. Throws a Message
// saying what is missing or could not be shown.
void openUserGuide(Desktop& desktop, const std::filesystem::path& programFolder, const std::filesystem::path& compiled);

}  // namespace vantrell
