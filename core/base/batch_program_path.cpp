#include "core/base/batch_program_path.h"

#include <algorithm>
#include <cctype>

#include "core/base/ascii_case.h"

namespace vantrell {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of an argument reference after its percent sign: a digit or
// "*", or "~", modifier letters and a digit; 0 for anything else.
std::size_t argumentLength(std::string_view afterPercent) {
  if (!afterPercent.empty() && (isDigit(afterPercent[0]) || afterPercent[0] == '*')) return 1;
  if (!afterPercent.starts_with('~')) return 0;
  std::size_t end = 1;
  while (end < afterPercent.size() && std::isalpha(static_cast<unsigned char>(afterPercent[end]))) ++end;
  // %~$PATH:1 looks the argument up in the folders a variable lists.
  if (end < afterPercent.size() && afterPercent[end] == '$') {
    const auto colon = afterPercent.find(':', end);
    if (colon == std::string_view::npos) return 0;
    end = colon + 1;
  }
  return end < afterPercent.size() && isDigit(afterPercent[end]) ? end + 1 : 0;
}

// Whether an argument reference (%~dp0 and the like, its percent sign cut)
// gives a folder: drive, path and short-name modifiers, the path among them.
bool isArgumentFolder(std::string_view argument) {
  if (!argument.starts_with('~') || argument.size() < 3) return false;
  const std::string modifiers = toLowerAscii(argument.substr(1, argument.size() - 2));
  return modifiers.find('p') != std::string::npos && modifiers.find_first_not_of("dps") == std::string::npos;
}

// Variables Windows sets itself; a Program Path starting with any other
// %VARIABLE% gets that variable set from the drive holding the rest of the path.
constexpr std::string_view kSystemVariables[] = {
    "systemdrive", "systemroot",         "windir",  "programfiles", "programw6432", "commonprogramfiles",
    "programdata", "commonprogramw6432", "temp",    "tmp",          "userprofile",  "allusersprofile",
    "appdata",     "localappdata",       "public",  "homedrive",    "homepath",     "username",
    "userdomain",  "computername",       "comspec", "cd",           "logonserver",  "onedrive"};

}  // namespace

bool endsWithArgumentFolder(std::string_view text) {
  const auto percent = text.rfind('%');
  if (percent == std::string_view::npos) return false;
  const std::string_view argument = text.substr(percent + 1);
  return argumentLength(argument) == argument.size() && isArgumentFolder(argument);
}

std::string runtimeEscapes(std::string_view name) {
  std::string out;
  std::string_view rest = kRuntimePathEscapes;
  for (auto at = rest.find("PP"); at != std::string_view::npos; at = rest.find("PP")) {
    out.append(rest.substr(0, at)).append(name);
    rest.remove_prefix(at + 2);
  }
  return out.append(rest);
}

std::optional<std::pair<std::string, std::string>> runtimeCopy(std::string_view line) {
  // cmd knows no letter case in SET or in a name: a file edited by hand
  // may hold the line in any.
  constexpr std::string_view kStart = "SET \"";
  if (!startsWithIgnoringAsciiCase(line, kStart) ||
      !startsWithIgnoringAsciiCase(line.substr(kStart.size()), kRuntimeCopyName) || !line.ends_with('"'))
    return std::nullopt;
  const std::size_t digits = kStart.size() + kRuntimeCopyName.size();
  std::size_t equals = digits;
  while (equals < line.size() && isDigit(line[equals])) ++equals;
  if (equals == digits || equals >= line.size() - 1 || line[equals] != '=') return std::nullopt;
  return std::pair{std::string(line.substr(kStart.size(), equals - kStart.size())),
                   std::string(line.substr(equals + 1, line.size() - equals - 2))};
}

void addCopy(ReadCopies& copies, std::pair<std::string, std::string> copy) {
  copies.insert_or_assign(toLowerAscii(copy.first), std::move(copy.second));
}

std::string withCopiesTyped(std::string_view data, const ReadCopies& copies) {
  std::string name;
  return withTokensReplaced(data, [&](std::string_view token) -> std::optional<std::string_view> {
    if (token.size() < 3 || !token.ends_with('%')) return std::nullopt;
    name = toLowerAscii(token.substr(1, token.size() - 2));
    const auto copy = copies.find(name);
    if (copy == copies.end()) return std::nullopt;
    return copy->second;
  });
}

bool isPlainVariableName(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, [](unsigned char c) {
    return std::isalnum(c) || std::string_view("_().#$@{}[]~-").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

std::string_view driveVariable(std::string_view programPath) {
  if (programPath.size() < 3 || programPath.front() != '%') return {};
  const auto close = programPath.find('%', 1);
  if (close == std::string_view::npos || close == 1) return {};
  const std::string_view variable = programPath.substr(1, close - 1);
  const bool plainName = std::all_of(variable.begin(), variable.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_';
  });
  if (!plainName || programPath.find_first_not_of('\\', close + 1) == std::string_view::npos ||
      std::find(std::begin(kSystemVariables), std::end(kSystemVariables), toLowerAscii(variable)) !=
          std::end(kSystemVariables))
    return {};
  return variable;
}

std::optional<char> loopLetterNotIn(std::string_view searched) {
  for (const char letter : std::string_view("DEFGHIJKLMNOPQRSTUVWXYZABCdefghijklmnopqrstuvwxyzabc"))
    if (searched.find(letter) == std::string_view::npos) return letter;
  return std::nullopt;
}

std::size_t trailingBackslashes(std::string_view text) {
  const std::size_t last = text.find_last_not_of('\\');
  return last == std::string_view::npos ? text.size() : text.size() - 1 - last;
}

std::size_t expandedTrailingBackslashes(std::string_view programPath) {
  const std::size_t typed = trailingBackslashes(programPath);
  return typed + (endsWithArgumentFolder(programPath.substr(0, programPath.size() - typed)) ? 1 : 0);
}

std::size_t percentToken(std::string_view text, std::size_t pathBackslashes, std::size_t& backslashes) {
  backslashes = 0;
  if (!text.starts_with('%')) return 0;
  if (text.starts_with("%%")) return 2;
  if (const std::size_t argument = argumentLength(text.substr(1))) {
    if (isArgumentFolder(text.substr(1, argument))) backslashes = 1;
    return 1 + argument;
  }
  const auto close = text.find('%', 1);
  if (close == std::string_view::npos) return 1;
  if (isPathReference(text.substr(0, close + 1))) backslashes = pathBackslashes;
  return close + 1;
}

PathExpansion pathExpansion(std::string_view programPath) {
  return {expandedTrailingBackslashes(programPath), programPath.empty()};
}

bool isPathReference(std::string_view token) { return equalsIgnoringAsciiCase(token, "%PP%"); }

std::size_t pathReference(std::string_view path) {
  if (!path.starts_with('%')) return 0;
  if (const std::size_t argument = argumentLength(path.substr(1))) return 1 + argument;
  const auto close = path.find('%', 1);
  if (close == std::string_view::npos || !isPlainVariableName(path.substr(1, close - 1))) return 0;
  return close + 1;
}

std::string withPathPercentsDoubled(std::string_view path) {
  std::string out;
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t reference = pathReference(path.substr(i));
    if (reference) {
      out.append(path.substr(i, reference));
      i += reference;
    } else {
      out.append(path[i] == '%' ? "%%" : std::string_view(&path[i], 1));
      ++i;
    }
  }
  return out;
}

std::string withPathPercentsHalved(std::string_view stored) {
  std::string out;
  for (std::size_t i = 0; i < stored.size();) {
    const std::size_t reference = pathReference(stored.substr(i));
    if (reference) {
      out.append(stored.substr(i, reference));
      i += reference;
    } else {
      out += stored[i];
      i += stored.substr(i).starts_with("%%") ? 2 : 1;
    }
  }
  return out;
}

}  // namespace vantrell
