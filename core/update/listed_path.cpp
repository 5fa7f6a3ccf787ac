/*
 * Turns a name from an update source into a path below the program folder, or throws a message
 * with the name and the reason. The text of the name is checked first, segment by segment, while a
 * relative path is built from it; the disk is consulted last, to see where links lead. The result
 * is the plain joined path, not the resolved one.
 */
#include "core/update/listed_path.h"

#include <stdexcept>
#include <string>

#include "core/base/ascii_case.h"
#include "core/localisation/message.h"

namespace vantrell::update {
namespace {

[[noreturn]] void refuse(std::string_view name, const ResourceString& why) {
  throw Message(res::kRefusedFileName, {std::string(name), LoadResString(why)});
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool inside(const std::filesystem::path& folder, const std::filesystem::path& path) {
  auto f = folder.begin();
  auto p = path.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator of the folder
    // Whole components are compared, not characters, so /app2/x does not count as inside /app.
    if (p == path.end() || *f != *p) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path localPathOf(const std::filesystem::path& programFolder, std::string_view name) {
  if (name.empty()) refuse(name, res::kNameEmpty);
  if (isSeparator(name.front())) refuse(name, res::kAbsolutePath);
  if (name.size() >= 2 && name[1] == ':') refuse(name, res::kDriveLetter);
  if (name.find('\0') != std::string_view::npos) refuse(name, res::kNulInName);

  std::filesystem::path relative;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    const std::string_view segment = name.substr(start, end - start);
    if (segment == "..") refuse(name, res::kParentSegment);
    // Tested while no segment has been kept yet: "./.update-staging/x" is refused,
    // "help/.update-staging" is not.
    if (relative.empty() && equalsIgnoringAsciiCase(segment, kStagingFolder)) refuse(name, res::kStagingFolderName);
    if (!segment.empty() && segment != ".") relative /= std::string(segment);
    start = end + 1;
  }
  if (relative.empty() || isSeparator(name.back())) refuse(name, res::kNameIsFolder);

  const std::filesystem::path target = programFolder / relative;
  std::error_code ec;
  const auto realFolder = std::filesystem::weakly_canonical(programFolder, ec);
  // Resolves links in the part of the path that exists, so a file not yet installed can still be
  // checked.
  const auto realTarget = ec ? target : std::filesystem::weakly_canonical(target, ec);
  if (ec || !inside(realFolder, realTarget)) refuse(name, res::kOutsideProgramFolder);
  return target;
}

}  // namespace vantrell::update
