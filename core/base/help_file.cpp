#include "core/base/help_file.h"

#include <system_error>

namespace vantrell {

std::optional<std::filesystem::path> helpFileToShow(const std::filesystem::path& programFolder,
                                                    const std::filesystem::path& compiled, bool compiledHelpViewer) {
  std::error_code ignored;
  const std::filesystem::path compiledFile = programFolder / compiled;
  if (compiledHelpViewer && std::filesystem::is_regular_file(compiledFile, ignored)) return compiledFile;
  const std::filesystem::path html = programFolder / kHtmlGuide;
  if (std::filesystem::is_regular_file(html, ignored)) return html;
  return std::nullopt;
}

}  // namespace vantrell
