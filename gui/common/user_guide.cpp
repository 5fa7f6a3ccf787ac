#include "gui/common/user_guide.h"

#include "core/base/help_file.h"
#include "core/localisation/message.h"
#include "gui/common/desktop.h"

namespace vantrell {

void openUserGuide(Desktop& desktop, const std::filesystem::path& programFolder,
                   const std::filesystem::path& compiled) {
  const bool viewer = desktop.hasViewerFor(compiled);
  const auto file = helpFileToShow(programFolder, compiled, viewer);
  if (!file) {
    const std::string compiledFile = (programFolder / compiled).string();
    const std::string html = (programFolder / kHtmlGuide).string();
    // Without a viewer the compiled files do not count, so only the HTML guide is missing.
    if (viewer) throw Message(res::kUserGuideMissing, {compiledFile, html});
    throw Message(res::kHtmlGuideMissing, {html, compiledFile});
  }
  if (!desktop.open(*file)) throw Message(res::kNoProgramShowsGuide, {file->string()});
}

}  // namespace vantrell
