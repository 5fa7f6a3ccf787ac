/*
 * Tests the candidates on disk in order of preference and returns the first that is a regular
 * file.
 */
#include "core/base/help_file.h"

#include <stdexcept>
#include <system_error>

namespace vantrell {

std::filesystem::path helpFileToShow(const std::filesystem::path& programFolder, const std::filesystem::path& compiled,
                                     bool compiledHelpViewer) {
  // With an error code passed, a failed check counts as "no such file" instead of throwing.
  std::error_code ignored;
  const std::filesystem::path compiledFile = programFolder / compiled;
  if (compiledHelpViewer && std::filesystem::is_regular_file(compiledFile, ignored)) return compiledFile;
  const std::filesystem::path html = programFolder / kHtmlGuide;
  if (std::filesystem::is_regular_file(html, ignored)) return html;
  // Without a viewer the compiled file was never looked for, so the second message does not call
  // it missing.
  if (compiledHelpViewer)
    throw std::runtime_error("The user guide is missing: neither " + compiledFile.string() + " nor " + html.string() +
                             " exists.");
  throw std::runtime_error("The user guide " + html.string() + " is missing, and no program on this desktop shows " +
                           compiledFile.string() + ".");
}

}  // namespace vantrell
