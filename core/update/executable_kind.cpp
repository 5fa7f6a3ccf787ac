/*
 * Judges from a name, the first bytes or the permissions on disk whether a file counts as code, so
 * that the update flow can demand a signed digest for it. The tests are independent and keep no
 * state; UpdateFlow joins them with "or", so one match is enough. The name tests look at the last
 * path segment only and ignore letter case.
 */
#include "core/update/executable_kind.h"

#include <array>

#include "core/base/ascii_case.h"
#include "core/settings/settings.h"

namespace vantrell::update {
namespace {

constexpr std::array<std::string_view, 15> kExecutableExtensions{".exe", ".dll", ".com", ".scr", ".cpl",
                                                                 ".ocx", ".sys", ".msi", ".bat", ".cmd",
                                                                 ".ps1", ".vbs", ".js",  ".so",  ".dylib"};

// The ELF literal is split because its E would otherwise be read as a further hex digit of \x7f.
// No entry is longer than the four bytes of head that the update flow collects.
constexpr std::array<std::string_view, 7> kExecutableMagic{"MZ",
                                                           "\x7f"
                                                           "ELF",
                                                           "\xfe\xed\xfa\xce",
                                                           "\xfe\xed\xfa\xcf",
                                                           "\xce\xfa\xed\xfe",
                                                           "\xcf\xfa\xed\xfe",
                                                           "#!"};

std::string_view baseName(std::string_view name) {
  const auto slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

bool hasExecutableExtension(std::string_view name) {
  // Folders are dropped first, so "x.so.1/readme.txt" is judged as "readme.txt" and does not match
  // ".so.".
  const std::string lower = toLowerAscii(baseName(name));
  for (const auto extension : kExecutableExtensions)
    if (lower.ends_with(extension)) return true;
  // Versioned shared libraries: "libx.so.1".
  return lower.find(".so.") != std::string::npos;
}

bool startsLikeExecutable(std::string_view head) {
  for (const auto magic : kExecutableMagic)
    if (head.starts_with(magic)) return true;
  // Universal Mach-O binaries share their magic with Java class files; both are code.
  return head.starts_with("\xca\xfe\xba\xbe");
}

bool steersCode(std::string_view name) {
  const std::string_view base = baseName(name);
  return equalsIgnoringAsciiCase(base, settings::kFileName) || equalsIgnoringAsciiCase(base, "qt.conf");
}

bool mayBeRun(const std::filesystem::path& file) {
  using std::filesystem::perms;
  std::error_code error;
  // Links are followed, so a link is judged by its target; a missing file or a failed query gives
  // false.
  const auto status = std::filesystem::status(file, error);
  return !error && std::filesystem::is_regular_file(status) &&
         (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

}  // namespace vantrell::update
