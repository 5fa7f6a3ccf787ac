#include "gui/common/user_guide.h"

#include <stdexcept>

#include "core/base/help_file.h"
#include "gui/common/desktop.h"

namespace vantrell {

void openUserGuide(Desktop& desktop, const std::filesystem::path& programFolder,
                   const std::filesystem::path& compiled) {
  const bool viewer = desktop.hasViewerFor(compiled);
  const std::filesystem::path file = helpFileToShow(programFolder, compiled, viewer);
  if (!desktop.open(file)) throw std::runtime_error("No program on this desktop could show " + file.string() + ".");
}

}  // namespace vantrell
