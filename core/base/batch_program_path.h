#pragma once
// What the install batch file's writer and both of its readers must agree on
// about percent signs and the Program Path (%PP%): how cmd reads a percent
// sign, how many backslashes a reference's value ends with (which reg's
// escapes count), the lines that give a value known only when the file runs
// its carets, and which variable a drive search sets.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vantrell {

// After SET "PP=..." with a value known only when the file runs: a caret
// before each character cmd acts on, so that %PP% stays text wherever it
// expands outside quotes. Carets first, or they would be doubled again.
// Inside the quotes of SET the substitutions themselves are text.
inline constexpr std::string_view kRuntimePathEscapes =
    "IF DEFINED PP SET \"PP=%PP:^=^^%\"\r\n"
    "IF DEFINED PP SET \"PP=%PP:&=^&%\"\r\n"
    "IF DEFINED PP SET \"PP=%PP:|=^|%\"\r\n"
    "IF DEFINED PP SET \"PP=%PP:<=^<%\"\r\n"
    "IF DEFINED PP SET \"PP=%PP:>=^>%\"\r\n"
    "IF DEFINED PP SET \"PP=%PP:(=^(%\"\r\n"
    "IF DEFINED PP SET \"PP=%PP:)=^)%\"\r\n";
// Their first line, which tells a reader that SET "PP=..." before it holds
// the path as typed, without carets of its own.
inline constexpr std::string_view kRuntimePathMark = kRuntimePathEscapes.substr(0, kRuntimePathEscapes.find('\r'));

// The same lines for another variable's name.
std::string runtimeEscapes(std::string_view name);

// A command written outside quotes (with carets) never expands a value known
// only when the file runs, such as %~dp0 or %USERPROFILE%, where it stands:
// it expands a copy that the file makes before, SET "VT_RUN1=%~dp0", and
// gives its carets with runtimeEscapes.
inline constexpr std::string_view kRuntimeCopyName = "VT_RUN";

// A copy's name and the reference it copies, as typed in the command.
using RuntimeCopies = std::vector<std::pair<std::string, std::string>>;

// The copy a line such as SET "VT_RUN1=%~dp0" makes, or none.
std::optional<std::pair<std::string, std::string>> runtimeCopy(std::string_view line);

// The copies a reader has met so far, by name in lower case (cmd's names
// know no letter case): a later SET of a name replaces its value for the
// lines after it, as in cmd, and each reference is looked up at once however
// many copies a file sets.
using ReadCopies = std::unordered_map<std::string, std::string>;
void addCopy(ReadCopies& copies, std::pair<std::string, std::string> copy);

// The data with every %VT_RUNn% of the copies put back as typed.
std::string withCopiesTyped(std::string_view data, const ReadCopies& copies);

// The variable a Program Path such as %cdrom%\Apps\ starts with, which the
// file sets to the drive holding the rest of the path; empty when it needs
// none: the path starts with no variable of a plain name (letters, digits
// and "_"), with one Windows sets itself, or holds nothing after it but
// backslashes. Answer files find the drive by the same rule.
std::string_view driveVariable(std::string_view programPath);

// A letter for a drive search's FOR variable that the searched text holds
// nowhere, so that cmd takes no part of it for a reference to the variable:
// D first, as the searches have always had it; none when the text holds
// every letter.
std::optional<char> loopLetterNotIn(std::string_view searched);
inline constexpr std::string_view kNoLoopLetter =
    "The program path holds a percent sign and every letter, so the drive search has no letter of its own.";

std::size_t trailingBackslashes(std::string_view text);

// The backslashes the Program Path ends with once it has expanded: %~dp0 and
// the like (the folder of a batch argument) end in one of their own, also
// when more are typed after them.
std::size_t expandedTrailingBackslashes(std::string_view programPath);

// What %PP% brings where it expands: the backslashes the Program Path ends
// with, and whether it brings nothing at all. After an empty path the
// backslashes typed before %PP% stand next to what follows it, which reg's
// escapes count as one run.
struct PathExpansion {
  std::size_t backslashes = 0;
  bool empty = false;
};
PathExpansion pathExpansion(std::string_view programPath);

// Whether a percent token refers to the Program Path: %PP% in any letter case.
bool isPathReference(std::string_view token);

// How long the percent sign at the start of text is as cmd reads it in a
// batch file: "%%" (a percent sign), an argument such as %1 or %~dp0, a
// %VARIABLE% reference, or a lone percent sign (which cmd drops); 0 when
// text does not start with one. backslashes is set to the number of
// backslashes its value is known to end with: pathBackslashes for %PP% (any
// letter case), one for the folder of an argument, none for the rest.
std::size_t percentToken(std::string_view text, std::size_t pathBackslashes, std::size_t& backslashes);

// The data with each percent token for which replacement gives a text (a
// std::optional<std::string_view>) replaced by that text.
template <typename Replacement>
std::string withTokensReplaced(std::string_view data, Replacement replacement) {
  std::string out;
  for (std::size_t i = 0; i < data.size();) {
    std::size_t backslashes = 0;
    const std::size_t length = percentToken(data.substr(i), 0, backslashes);
    if (length == 0) {
      out += data[i++];
      continue;
    }
    const std::string_view token = data.substr(i, length);
    out.append(replacement(token).value_or(token));
    i += length;
  }
  return out;
}

// Whether text ends with an argument reference that gives a folder (%~dp0).
bool endsWithArgumentFolder(std::string_view text);

// Whether text may end with a backslash once cmd has expanded it: it ends
// with one, with a %VARIABLE% (%PP% among them) or with an argument's folder.
// Asked of nearly every command written, so its last byte is looked at first.
inline bool mayEndWithBackslash(std::string_view text) {
  if (text.empty()) return false;
  const char last = text.back();
  return last == '\\' || last == '%' || (last >= '0' && last <= '9' && endsWithArgumentFolder(text));
}

// A variable's name that needs no caret wherever its reference stays as
// typed (an undefined variable): letters, digits and the marks that are
// only text outside a parenthesised block.
bool isPlainVariableName(std::string_view name);

// The length of the %VARIABLE% (of a plain name) or argument reference at
// the start of a Program Path, or 0 when the percent sign there is text.
std::size_t pathReference(std::string_view path);

// The Program Path as SET "PP=..." stores it: a percent sign that starts no
// reference doubled, so that cmd keeps it, and the path as typed from such
// a value.
std::string withPathPercentsDoubled(std::string_view path);
std::string withPathPercentsHalved(std::string_view stored);

}  // namespace vantrell
