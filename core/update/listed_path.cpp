#include "core/update/listed_path.h"

#include <stdexcept>
#include <string>

#include "core/base/ascii_case.h"

namespace vantrell::update {
namespace {

[[noreturn]] void refuse(std::string_view name, std::string_view why) {
  throw std::runtime_error("Refused file name \"" + std::string(name) + "\": " + std::string(why));
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool inside(const std::filesystem::path& folder, const std::filesystem::path& path) {
  auto f = folder.begin();
  auto p = path.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator of the folder
    if (p == path.end() || *f != *p) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path localPathOf(const std::filesystem::path& programFolder, std::string_view name) {
  if (name.empty()) refuse(name, "the name is empty");
  if (isSeparator(name.front())) refuse(name, "absolute paths are not allowed");
  if (name.size() >= 2 && name[1] == ':') refuse(name, "drive letters are not allowed");
  if (name.find('\0') != std::string_view::npos) refuse(name, "the name holds a NUL character");

  std::filesystem::path relative;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    const std::string_view segment = name.substr(start, end - start);
    if (segment == "..") refuse(name, "\"..\" segments are not allowed");
    if (relative.empty() && equalsIgnoringAsciiCase(segment, kStagingFolder))
      refuse(name, "the staging folder cannot be written");
    if (!segment.empty() && segment != ".") relative /= std::string(segment);
    start = end + 1;
  }
  if (relative.empty() || isSeparator(name.back())) refuse(name, "the name names a folder");

  const std::filesystem::path target = programFolder / relative;
  std::error_code ec;
  const auto realFolder = std::filesystem::weakly_canonical(programFolder, ec);
  const auto realTarget = ec ? target : std::filesystem::weakly_canonical(target, ec);
  if (ec || !inside(realFolder, realTarget)) refuse(name, "it would land outside the program folder");
  return target;
}

}  // namespace vantrell::update
