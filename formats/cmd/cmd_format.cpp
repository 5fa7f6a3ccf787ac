#include "formats/cmd/cmd_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/base/ascii_case.h"
#include "core/base/batch_program_path.h"
#include "core/base/line_breaks.h"
#include "core/base/text_codec.h"

namespace vantrell::cmdformat {
namespace {

constexpr std::string_view kProgramLengthRemark = "REM Program file length ";
constexpr std::string_view kIncrementSetting = "SET INCREMENT=";

// Variables whose values are a drive or a system folder, which never hold a
// character cmd acts on. The drive variable the file sets itself is another;
// every other value is only known when the file runs (%~dp0, %USERPROFILE%).
constexpr std::string_view kPlainValueVariables[] = {"systemdrive",
                                                     "systemroot",
                                                     "windir",
                                                     "programfiles",
                                                     "programfiles(x86)",
                                                     "programw6432",
                                                     "commonprogramfiles",
                                                     "commonprogramfiles(x86)",
                                                     "commonprogramw6432",
                                                     "programdata",
                                                     "allusersprofile",
                                                     "homedrive"};

// The longest line cmd reads, once %KEY% and %PP% have expanded.
constexpr std::size_t kMaxLineLength = 8191;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmedEnd(std::string_view s) {
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return trimmedEnd(s);
}

// The characters a batch file cannot hold inside one line: cmd ends a line at
// CR, LF and NUL, and at Ctrl-Z on Windows. Named in this order when a text
// holds several.
constexpr struct {
  char c;
  const char* name;
} kBreaks[] = {{'\r', "a carriage return (CR)"},
               {'\n', "a line feed (LF)"},
               {'\0', "a NUL character"},
               {'\x1A', "a Ctrl-Z character (0x1A)"}};

bool isLineBreak(char c) { return c == '\r' || c == '\n' || c == '\0' || c == '\x1A'; }

// Characters that need a caret to stay text outside double quotes: those cmd
// acts on, and the double quote.
constexpr auto kCaretTable = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("^&|<>()!\"")) table[c] = true;
  return table;
}();

inline bool needsCaret(char c) { return kCaretTable[static_cast<unsigned char>(c)]; }

// Text that cmd passes on unchanged while it stays outside quotes: every
// special character, and every quote, gets a caret (a quote with a caret does
// not make cmd enter quotes). Kept outside quotes, cmd never reads a part of
// the line differently from the rest, whatever quotes the text holds.
void appendWithCarets(std::string& out, std::string_view text) {
  for (char c : text) {
    if (needsCaret(c)) out += '^';
    out += c;
  }
}

// The Program Path with carets in its text but none in its %VARIABLE%
// references: a caret there would change the name (%ProgramFiles^(x86^)%
// is no variable). A percent sign of the text is doubled, or cmd would drop it.
void appendPathWithCarets(std::string& out, std::string_view path) {
  for (std::size_t i = 0; i < path.size();) {
    if (const std::size_t reference = pathReference(path.substr(i))) {
      out.append(path.substr(i, reference));
      i += reference;
      continue;
    }
    if (path[i] == '%')
      out += "%%";
    else
      appendWithCarets(out, path.substr(i, 1));
    ++i;
  }
}

// What the writer must know of a text, found in one pass over it sixteen
// bytes at a time: whether a byte is below 0x1B (where the line breaks are),
// whether one is beyond ASCII, and whether a character needs a caret
// (! " & ( ) < > ^ |, pairs of them told apart by one test).
// As flags: a small struct of bools would be put together in memory and
// read back whole, which stalls the processor on every text.
// kArgumentBytes: a percent sign before a digit or "*", as every reference
// to an argument of the batch file has (seen where it may be, never missed).
enum TextBytes : unsigned { kLowBytes = 1, kHighBytes = 2, kCaretBytes = 4, kArgumentBytes = 8 };

using Bytes16 = unsigned char __attribute__((vector_size(16)));
using Mask16 = signed char __attribute__((vector_size(16)));
using Words2 = std::uint64_t __attribute__((vector_size(16)));

bool anySet(Mask16 mask) {
  const Words2 words = reinterpret_cast<Words2>(mask);
  return (words[0] | words[1]) != 0;
}

struct ByteMasks {
  Mask16 low{};
  Mask16 high{};
  Mask16 caret{};
  Mask16 argument{};

  void add(Bytes16 c) {
    low |= c < 0x1B;
    high |= c > 0x7F;
    caret |= ((c - 0x21) < 2) | (c == '&') | ((c & 0xFE) == '(') | ((c | 2) == '>') | (c == '^') | (c == '|');
  }
  // Sixteen pairs of bytes, each byte of first followed in the text by the
  // same lane of next: a percent sign before a digit or "*".
  void addPairs(Bytes16 first, Bytes16 next) { argument |= (first == '%') & ((next - '0' < 10) | (next == '*')); }
};

template <typename Word>
Word load(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Up to sixteen bytes as one vector, made in registers from loads that may
// overlap (seeing a byte twice changes nothing here); what the text does not
// fill is a letter that none of the tests takes.
Bytes16 shortChunk(const char* p, std::size_t size) {
  constexpr std::uint64_t kLetters = 0x6161616161616161u;
  std::uint64_t first = kLetters;
  std::uint64_t second = kLetters;
  if (size >= 8) {
    first = load<std::uint64_t>(p);
    second = load<std::uint64_t>(p + size - 8);
  } else if (size >= 4) {
    first = load<std::uint32_t>(p) | std::uint64_t{load<std::uint32_t>(p + size - 4)} << 32;
  } else if (size > 0) {
    const auto byte = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
    first = (kLetters << 24) | byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
  }
  return reinterpret_cast<Bytes16>(Words2{first, second});
}

TextBytes bytesOf(std::string_view text) {
  ByteMasks masks;
  const char* const p = text.data();
  const std::size_t size = text.size();
  if (size <= 16) {
    masks.add(shortChunk(p, size));
    // The same lanes of the text less its last byte and of the text less its
    // first are the text's neighbouring bytes.
    if (size >= 2) masks.addPairs(shortChunk(p, size - 1), shortChunk(p + 1, size - 1));
  } else {
    for (std::size_t i = 0; i + 16 <= size; i += 16) {
      const Bytes16 chunk = load<Bytes16>(p + i);
      masks.add(chunk);
      if (i + 17 <= size) masks.addPairs(chunk, load<Bytes16>(p + i + 1));
    }
    // The last sixteen bytes, some of them seen already, and the pairs that
    // end there.
    masks.add(load<Bytes16>(p + size - 16));
    masks.addPairs(load<Bytes16>(p + size - 17), load<Bytes16>(p + size - 16));
  }
  return static_cast<TextBytes>((anySet(masks.low) ? kLowBytes : 0u) | (anySet(masks.high) ? kHighBytes : 0u) |
                                (anySet(masks.caret) ? kCaretBytes : 0u) |
                                (anySet(masks.argument) ? kArgumentBytes : 0u));
}

bool needsCarets(std::string_view text) { return (bytesOf(text) & kCaretBytes) != 0; }

// What the checks saw of a document's texts beyond ASCII.
struct TextsSeen {
  bool nonAscii = false;
  bool notUtf8 = false;  // a text in the Windows code page
};

// Raises the error for a text that cannot stand in one line, named by what(),
// and notes bytes beyond ASCII. Returns what the text holds.
template <typename What>
TextBytes requireOneLine(std::string_view text, What what, TextsSeen& seen) {
  const TextBytes bytes = bytesOf(text);
  if (bytes & kHighBytes) {
    seen.nonAscii = true;
    seen.notUtf8 = seen.notUtf8 || !isValidUtf8(text);
  }
  if (!(bytes & kLowBytes) || std::none_of(text.begin(), text.end(), isLineBreak)) return bytes;
  for (const auto& brk : kBreaks)
    if (text.find(brk.c) != std::string_view::npos)
      throw std::runtime_error(std::string(what()) + " holds " + brk.name + ", which a batch file cannot hold.");
  return bytes;
}

}  // namespace

std::size_t defaultProgramLength(std::string_view command) {
  // Nearly every command starts with neither quote and ends at its first blank.
  if (command.empty() || (command[0] != '"' && command[0] != '\\')) return std::min(command.find(' '), command.size());
  for (std::string_view quote : {std::string_view("\\\""), std::string_view("\"")}) {
    if (!command.starts_with(quote)) continue;
    const auto close = command.find(quote, quote.size());
    if (close == std::string_view::npos) break;
    const std::size_t end = close + quote.size();
    if (end == command.size() || command[end] == ' ') return end;
    break;
  }
  return std::min(command.find(' '), command.size());
}

namespace {

// The rest of the path as the drive search tests it: %VARIABLE% references
// expand, any other percent sign is text.
std::string searchedRest(std::string_view rest) {
  std::string out;
  for (auto open = rest.find('%'); open != std::string_view::npos; open = rest.find('%')) {
    out.append(rest.substr(0, open));
    rest.remove_prefix(open);
    const auto close = rest.find('%', 1);
    const bool reference = close != std::string_view::npos && isPlainVariableName(rest.substr(1, close - 1));
    const std::size_t taken = reference ? close + 1 : 1;
    out.append(reference ? rest.substr(0, taken) : "%%");
    rest.remove_prefix(taken);
  }
  return out.append(rest);
}

// The letter of the drive search's loop variable: D, or another when the
// searched rest holds a percent sign of its text. cmd puts the drive in for
// "%D" (and "%~dD" and the like) wherever the line holds it once "%%" has
// become "%", so a folder named "100%Done" would be looked for as "100CDone".
char searchLetter(std::string_view searched) {
  if (searched.find("%%") == std::string_view::npos) return 'D';
  const std::optional<char> letter = loopLetterNotIn(searched);
  if (!letter) throw std::runtime_error(std::string(kNoLoopLetter));
  return *letter;
}

// "IF NOT DEFINED cdrom FOR ..." that sets %cdrom% (or any such variable) to
// the drive holding the rest of the Program Path, or nothing when the path
// needs none. A variable the computer already has keeps its value.
std::string driveDetection(std::string_view programPath) {
  const std::string_view variable = driveVariable(programPath);
  if (variable.empty()) return {};
  if (equalsIgnoringAsciiCase(variable, "KEY"))
    throw std::runtime_error(
        "The program path starts with %KEY%, the variable the batch file keeps its registry key in; a drive "
        "variable needs another name.");
  // The file sets these before the search, which would then keep their values.
  for (const std::string_view own : {"INCREMENT", "PP"})
    if (equalsIgnoringAsciiCase(variable, own))
      throw std::runtime_error("The program path starts with %" + std::string(own) +
                               "%, a variable the batch file sets itself; a drive variable needs another name.");
  const std::string name(variable);
  const std::string searched = searchedRest(programPath.substr(variable.size() + 2));
  const std::string loop = std::string("%%") + searchLetter(searched);
  return "IF NOT DEFINED " + name + " FOR " + loop +
         " IN (C D E F G H I J K L M N O P Q R S T U V W X Y Z) DO IF EXIST \"" + loop + ":" + searched + "\" SET " +
         name + "=" + loop + ":\r\n";
}

// Whether a variable's value is one the file knows to hold nothing cmd acts
// on: the drive variable it sets, or a system folder.
bool isPlainValueVariable(std::string_view name, std::string_view drive) {
  return (!drive.empty() && equalsIgnoringAsciiCase(name, drive)) ||
         std::find(std::begin(kPlainValueVariables), std::end(kPlainValueVariables), toLowerAscii(name)) !=
             std::end(kPlainValueVariables);
}

// Whether the Program Path's value is known only when the file runs, and
// may then hold characters cmd acts on: it refers to anything but the drive
// variable the file sets and the system folders.
bool valueKnownOnlyWhenRun(std::string_view programPath) {
  const std::string_view drive = driveVariable(programPath);
  for (std::size_t i = programPath.find('%'); i < programPath.size(); i = programPath.find('%', i)) {
    const std::size_t reference = pathReference(programPath.substr(i));
    if (reference == 0) {
      ++i;
      continue;
    }
    // An argument such as %~dp0 ends without a percent sign of its own.
    if (programPath[i + reference - 1] != '%') return true;
    if (!isPlainValueVariable(programPath.substr(i + 1, reference - 2), drive)) return true;
    i += reference;
  }
  return false;
}

// Whether a percent token of a command expands to a value known only when
// the file runs, which may hold characters cmd acts on: an argument such as
// %~dp0, or a variable other than the file's own, its drive variable and
// the system folders. A reference holding a quote is left as typed.
bool isRuntimeReference(std::string_view token, std::string_view drive) {
  if (token.size() < 2 || token == "%%" || token.find('"') != std::string_view::npos) return false;
  // An argument's reference ends with its digit, a variable's with a percent sign.
  if (!token.ends_with('%')) return token[1] == '~' || (token[1] >= '0' && token[1] <= '9');
  const std::string_view inner = token.substr(1, token.size() - 2);
  const std::string name = toLowerAscii(inner.substr(0, inner.find(':')));
  return name != "pp" && name != "key" && name != "increment" && !isPlainValueVariable(name, drive);
}

// Each percent token of text, in order.
template <typename Visit>
void forEachPercentToken(std::string_view text, Visit visit) {
  for (std::size_t i = text.find('%'); i < text.size(); i = text.find('%', i)) {
    std::size_t backslashes = 0;
    const std::size_t length = percentToken(text.substr(i), 0, backslashes);
    visit(text.substr(i, length));
    i += length;
  }
}

// The longest line that copies a reference: SET "VT_RUNnnnn=...".
constexpr std::size_t kCopyLineOverhead = 20;

// Adds the copies of row's command once each, named VT_RUN and a number
// that no reference of the document nor another copy uses (taken, in lower
// case, which grows with each name given).
void collectRuntimeCopies(std::string_view command, std::size_t row, std::string_view drive,
                          std::vector<std::string>& taken, RuntimeCopies& copies) {
  forEachPercentToken(command, [&](std::string_view token) {
    if (!isRuntimeReference(token, drive) ||
        std::any_of(copies.begin(), copies.end(), [token](const auto& c) { return c.second == token; }))
      return;
    if (token.size() + kCopyLineOverhead > kMaxLineLength)
      throw std::runtime_error("Command " + std::to_string(row + 1) + " refers to a variable of " +
                               std::to_string(token.size()) + " characters, whose copy makes a line longer than the " +
                               std::to_string(kMaxLineLength) + " cmd reads.");
    std::string name;
    for (std::size_t n = copies.size() + 1; name.empty() || std::find(taken.begin(), taken.end(), name) != taken.end();
         ++n)
      name = toLowerAscii(std::string(kRuntimeCopyName) + std::to_string(n));
    taken.push_back(name);
    copies.emplace_back(std::string(kRuntimeCopyName) + name.substr(kRuntimeCopyName.size()), std::string(token));
  });
}

// The copies the commands written outside quotes need: those of rows whose
// texts need carets, or of every row when the path does.
RuntimeCopies runtimeCopiesOf(const sdk::DocumentView& document, bool specialPath,
                              const std::vector<bool>& commandCarets) {
  // A variable the user named like a copy keeps its name to itself: every
  // VT_RUN and number a text holds is taken, however its percent signs pair.
  std::vector<std::string> taken;
  const auto noteTaken = [&taken](std::string_view text) {
    const std::string lower = toLowerAscii(text);
    const std::string name = toLowerAscii(kRuntimeCopyName);
    for (auto at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
      std::size_t end = at + name.size();
      while (end < lower.size() && lower[end] >= '0' && lower[end] <= '9') ++end;
      taken.push_back(lower.substr(at, end - at));
    }
  };
  noteTaken(document.programPath);
  for (const sdk::RowView& row : document.rows) {
    noteTaken(row.programFile);
    noteTaken(row.parameters);
  }
  const std::string_view drive = driveVariable(document.programPath);
  RuntimeCopies copies;
  std::string command;
  for (std::size_t i = 0; i < document.rows.size(); ++i) {
    const sdk::RowView& row = document.rows[i];
    if (!(specialPath || commandCarets[i]) ||
        (row.programFile.find('%') == std::string_view::npos && row.parameters.find('%') == std::string_view::npos))
      continue;
    command.assign(row.programFile);
    if (!row.parameters.empty()) command.append(" ").append(row.parameters);
    collectRuntimeCopies(command, i, drive, taken, copies);
  }
  return copies;
}

// Raises the error for a text that refers to an argument of the batch file
// itself (%1, %*, %0): whoever runs the file gives it, usually in quotes, and
// a quote in a value cmd expands can end the quotes of the line it lands in.
// The ~ forms (%~1, %~dp0) come without their quotes.
template <typename What>
void requireNoQuotedArgument(std::string_view text, What what) {
  forEachPercentToken(text, [&](std::string_view token) {
    if (token == "%*")
      throw std::runtime_error(std::string(what()) +
                               " refers to %*, the arguments of the batch file, which may hold quotes that cmd cannot "
                               "keep as text; %~1, %~2 and so on give each without its quotes.");
    if (token.size() == 2 && token[1] >= '0' && token[1] <= '9')
      throw std::runtime_error(std::string(what()) + " refers to " + std::string(token) +
                               ", an argument of the batch file, which may hold quotes that cmd cannot keep as text; "
                               "%~" +
                               token[1] + " gives it without its quotes.");
  });
}

// SET "VT_RUN1=..." and its caret lines, for each copy.
void appendRuntimeCopies(std::string& out, const RuntimeCopies& copies) {
  for (const auto& [name, reference] : copies)
    out.append("SET \"").append(name).append("=").append(reference).append("\"\r\n").append(runtimeEscapes(name));
}

// The data with each reference the copies hold replaced by its copy.
std::string withCopies(std::string_view data, const RuntimeCopies& copies) {
  std::string named;
  return withTokensReplaced(data, [&](std::string_view token) -> std::optional<std::string_view> {
    for (const auto& [name, reference] : copies)
      if (reference == token) return named.assign("%").append(name).append("%");
    return std::nullopt;
  });
}

// How long a written line is once cmd has expanded %KEY% and %PP% in it; the
// path counts as stored (a value known only when the file runs, as typed).
std::size_t expandedLength(std::string_view line, std::size_t pathLength) {
  std::size_t length = line.size();
  for (auto at = line.find('%'); at != std::string_view::npos; at = line.find('%', at + 1)) {
    const std::string_view rest = line.substr(at);
    if (startsWithIgnoringAsciiCase(rest, "%PP%")) {
      length += pathLength - 4;
      at += 3;
    } else if (startsWithIgnoringAsciiCase(rest, "%KEY%")) {
      length += kRunOnceExKey.size() - 5;
      at += 4;
    } else if (rest.starts_with("%%")) {
      ++at;
    }
  }
  return length;
}

// Raises the error for the line last written (from lineStart, its CR LF
// included) when cmd could not read it whole: Windows' cmd cuts such a line,
// Wine's drops it and every line after it.
template <typename What>
void requireReadableLine(std::string_view out, std::size_t lineStart, std::size_t pathLength, What what) {
  const std::string_view line = out.substr(lineStart, out.size() - lineStart - 2);
  // Most lines are far too short to matter, whatever expands in them.
  if (line.size() + line.size() / 4 * std::max(pathLength, kRunOnceExKey.size()) <= kMaxLineLength) return;
  // cmd reads at most that much of the line as written, and of it once expanded.
  const std::size_t length = std::max(line.size(), expandedLength(line, pathLength));
  if (length > kMaxLineLength)
    throw std::runtime_error(std::string(what()) + " makes a line of " + std::to_string(length) +
                             " characters in the batch file once cmd has put in the registry key and the program "
                             "path; cmd reads at most " +
                             std::to_string(kMaxLineLength) + ".");
}

// A row with a description of its own opens an entry; a "*" row adds a
// command to the entry before it (the first row always opens one).
bool isExtraCommand(std::string_view description) { return description.size() == 1 && description[0] == '*'; }

bool opensEntry(const sdk::RowView& row, bool first) { return first || !isExtraCommand(row.description); }

// Checks that the entries fit the format's names; returns how many there are.
std::size_t countEntries(const std::vector<sdk::RowView>& rows, std::int32_t increment) {
  std::size_t entries = 0;
  std::size_t commands = 0;
  std::size_t fullEntry = 0;  // the first entry with too many commands, from 1
  std::size_t fullCommands = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (opensEntry(rows[i], i == 0)) {
      ++entries;
      commands = 0;
    }
    if (++commands > kValueNames.size() && fullEntry == 0) fullEntry = entries;
    if (fullEntry == entries) fullCommands = commands;
  }
  if (static_cast<long long>(entries) * increment > kLastEntryName)
    throw std::runtime_error("This list needs " + std::to_string(entries) + " entries counted by " +
                             std::to_string(increment) + ", more than the 999 that three-digit entry names allow." +
                             (increment > 1 ? " Choose a smaller increment." : ""));
  if (fullEntry != 0)
    throw std::runtime_error("Entry " + std::to_string(fullEntry) + " has " + std::to_string(fullCommands) +
                             " commands; one entry can hold at most " + std::to_string(kValueNames.size()) + ".");
  return entries;
}

}  // namespace

void quoteForRegInto(std::string_view text, std::string& out) {
  out.clear();
  std::size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"')
      out.append(backslashes, '\\').append(backslashes + 1, '\\');
    else
      out.append(backslashes, '\\');
    backslashes = 0;
    if (c == '%')
      out += "%%";
    else
      out += c;
  }
  out.append(backslashes * 2, '\\');  // a closing quote follows
}

std::string quoteForReg(std::string_view text) {
  std::string out;
  quoteForRegInto(text, out);
  return out;
}

void unquoteFromRegInto(std::string_view quoted, std::string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < quoted.size()) {
    const char c = quoted[i];
    if (c == '\\') {
      std::size_t run = 0;
      while (i < quoted.size() && quoted[i] == '\\') ++run, ++i;
      if (i == quoted.size())
        out.append(run / 2, '\\');
      else if (quoted[i] == '"')
        out.append(run / 2, '\\'), out += '"', ++i;
      else
        out.append(run, '\\');
    } else if (c == '%' && i + 1 < quoted.size() && quoted[i + 1] == '%') {
      out += '%';
      i += 2;
    } else {
      out += c;
      ++i;
    }
  }
}

std::string unquoteFromReg(std::string_view quoted) {
  std::string out;
  unquoteFromRegInto(quoted, out);
  return out;
}

namespace {

constexpr std::string_view kPlainQuotesRemark = "REM Plain quotes";

// A command as reg must receive it between the quotes of /D: \" and a bare
// " both stand for a quote the registry receives, and reg needs the
// backslashes before a quote doubled, also those that %PP% ends with when it
// expands (path.backslashes of them), or those typed before an empty one.
// Percent signs stay: cmd expands them.
// Sets plainQuotes to the numbers (from 1) of the quotes typed without a backslash.
// Without a quote, and without backslashes or a %PP% at the end to double,
// the command is what reg must receive; otherwise it is built in out.
std::string_view commandForReg(std::string_view command, const PathExpansion& path,
                               std::vector<std::size_t>& plainQuotes, std::string& out) {
  plainQuotes.clear();
  if (command.find('"') == std::string_view::npos && !mayEndWithBackslash(command)) return command;
  out.clear();
  std::size_t backslashes = 0;
  std::size_t expanded = 0;  // backslashes the expansion just before brings
  std::size_t quotes = 0;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    const bool marked = c == '\\' && i + 1 < command.size() && command[i + 1] == '"';
    if (c == '\\' && !marked) {
      ++backslashes;
      continue;
    }
    std::size_t tokenBackslashes = 0;
    if (marked || c == '"') {
      ++quotes;
      if (!marked) plainQuotes.push_back(quotes);
      out.append(expanded + 2 * backslashes + 1, '\\').append(1, '"');
      i += marked ? 1 : 0;
      expanded = 0;
    } else if (const std::size_t token = percentToken(command.substr(i), path.backslashes, tokenBackslashes)) {
      const bool vanishes = path.empty && isPathReference(command.substr(i, token));
      out.append(backslashes, '\\').append(command.substr(i, token));
      i += token - 1;
      expanded = vanishes ? expanded + backslashes : tokenBackslashes;
    } else {
      // Up to the next character that may start a run, a quote or a token.
      std::size_t end = i + 1;
      while (end < command.size() && command[end] != '\\' && command[end] != '"' && command[end] != '%') ++end;
      out.append(backslashes, '\\').append(command.substr(i, end - i));
      i = end - 1;
      expanded = 0;
    }
    backslashes = 0;
  }
  out.append(expanded + 2 * backslashes, '\\');  // the closing quote follows
  return out;
}

// Data with carets in its text but none in its percent tokens: cmd expands
// those before it reads carets, so a caret in %ProgramFiles(x86)% would
// change the name. What a token expands to is text or a copy with carets
// of its own. Only a plain %NAME% goes without carets: any other token
// (%PP:)=)%, %:a|b%) gets its carets as text does, since cmd leaves part of
// a reference with a colon it cannot expand on the line, and the readers
// take carets and quotes as they come.
void appendDataWithCarets(std::string& out, std::string_view data) {
  for (std::size_t i = 0; i < data.size();) {
    std::size_t backslashes = 0;
    const std::size_t token = data[i] == '%' ? percentToken(data.substr(i), 0, backslashes) : 0;
    if (token == 0) {
      if (needsCaret(data[i])) out += '^';
      out += data[i++];
      continue;
    }
    const std::string_view text = data.substr(i, token);
    if (text.size() < 3 || !text.ends_with('%') || isPlainVariableName(text.substr(1, text.size() - 2)))
      out.append(text);
    else
      appendWithCarets(out, text);
    i += token;
  }
}

// A REG ADD line whose /D data is text already escaped for reg. Data that cmd
// would read as it stands goes between plain quotes, as the editor has always
// written it; any other is written outside quotes for cmd with carets.
// The line's head is already in out.
void appendRegAddData(std::string& out, std::string_view data, bool plain) {
  if (plain) {
    out.append("\"").append(data).append("\"");
  } else {
    out.append("^\"");
    appendDataWithCarets(out, data);
    out.append("^\"");
  }
  out += " /f\r\n";
}

// Nearly every command is plain: nothing in it that cmd or reg would read
// differently, nothing at its end that reg would double, and a program file
// that ends at its first blank. Its line is the one the general way writes,
// put together straight from the row.
// Carets are known from the first look at the row's texts.
bool isPlainCommand(const sdk::RowView& row, bool carets) {
  const std::string_view last = row.parameters.empty() ? row.programFile : row.parameters;
  return !carets && row.programFile.find(' ') == std::string_view::npos && !mayEndWithBackslash(last);
}

char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// "REG ADD %KEY%\NNN /V X /D ", the head of a command's value line, put
// together in one piece: a long list writes it thousands of times.
constexpr std::string_view kValueLineHead = "REG ADD %KEY%\\NNN /V X /D ";

char* putValueLineHead(char* at, std::size_t entryNumber, char valueName) {
  put(at, kValueLineHead);
  at[14] = static_cast<char>('0' + entryNumber / 100 % 10);
  at[15] = static_cast<char>('0' + entryNumber / 10 % 10);
  at[16] = static_cast<char>('0' + entryNumber % 10);
  at[21] = valueName;
  return at + kValueLineHead.size();
}

// Kept out of line, as is appendPlainValueLine: made part of write(), whose
// body is large, these appends were no longer put in place by the compiler,
// and a long list's Save took a tenth longer.
[[gnu::noinline]] void appendValueLineHead(std::string& out, std::size_t entryNumber, char valueName) {
  char head[kValueLineHead.size()];
  out.append(head, putValueLineHead(head, entryNumber, valueName));
}

// A plain command's whole value line, written into room made for it at
// once: an append for each piece cost a tenth of a long list's Save.
[[gnu::noinline]] void appendPlainValueLine(std::string& out, std::size_t entryNumber, char valueName,
                                            const sdk::RowView& row) {
  constexpr std::string_view kEnd = "\" /f\r\n";
  const std::size_t length = kValueLineHead.size() + 1 + row.programFile.size() +
                             (row.parameters.empty() ? 0 : 1 + row.parameters.size()) + kEnd.size();
  const std::size_t at = out.size();
  out.resize(at + length);
  char* p = putValueLineHead(out.data() + at, entryNumber, valueName);
  *p++ = '"';
  p = put(p, row.programFile);
  if (!row.parameters.empty()) {
    *p++ = ' ';
    p = put(p, row.parameters);
  }
  put(p, kEnd);
}

void appendNumber(std::string& out, std::size_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

void appendEntryName(std::string& out, std::size_t number) {
  const char name[3] = {static_cast<char>('0' + number / 100 % 10), static_cast<char>('0' + number / 10 % 10),
                        static_cast<char>('0' + number % 10)};
  out.append(name, 3);
}

// The command of a value line from the data reg receives: reg's escapes
// undone, every quote written back as \" unless the remark (plainQuotes,
// sorted) says it was bare.
// Only quotes and backslashes at the end change anything, so data without
// either is the command as it stands; otherwise it is built in out.
std::string_view commandFromData(std::string_view data, const PathExpansion& path,
                                 const std::vector<std::size_t>& plainQuotes, std::string& out) {
  if (data.find('"') == std::string_view::npos && !data.ends_with('\\')) return data;
  out.clear();
  std::size_t quotes = 0;
  std::size_t expanded = 0;
  std::size_t before = 0;  // the backslashes right before, typed or expanded
  std::size_t i = 0;
  while (i < data.size()) {
    std::size_t tokenBackslashes = 0;
    if (const std::size_t token = percentToken(data.substr(i), path.backslashes, tokenBackslashes)) {
      const bool vanishes = path.empty && isPathReference(data.substr(i, token));
      out.append(data.substr(i, token));
      i += token;
      before = expanded = vanishes ? before : tokenBackslashes;
      continue;
    }
    before = 0;
    if (data[i] != '\\' && data[i] != '"') {
      // Up to the next character that may start a token, a run, or a quote.
      std::size_t end = i + 1;
      while (end < data.size() && data[end] != '%' && data[end] != '\\' && data[end] != '"') ++end;
      out.append(data.substr(i, end - i));
      i = end;
      expanded = 0;
      continue;
    }
    std::size_t run = 0;
    while (i < data.size() && data[i] == '\\') ++run, ++i;
    // What reg makes of the run, less the backslashes the expansion brings.
    const auto typed = [&](std::size_t kept) { return kept > expanded ? kept - expanded : 0; };
    if (i == data.size()) {
      out.append(typed((expanded + run + 1) / 2), '\\');
    } else if (data[i] == '"') {
      out.append(typed((expanded + run) / 2), '\\');
      ++quotes;
      if (!std::binary_search(plainQuotes.begin(), plainQuotes.end(), quotes)) out += '\\';
      out += '"';
      ++i;
    } else {
      out.append(run, '\\');
      before = expanded + run;
    }
    expanded = 0;
  }
  return out;
}

// The Program Path as stored by SET "PP=...": each caret stands before the
// character it keeps.
std::string withoutPathCarets(std::string_view stored) {
  std::string out;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == '^' && i + 1 < stored.size()) ++i;
    out += stored[i];
  }
  return out;
}

// The line as cmd hands it on: carets outside quotes removed, each keeping the
// character after it (a quote after a caret does not toggle the state).
void withoutCarets(std::string_view line, std::string& out) {
  out.clear();
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      quoted = !quoted;
    } else if (line[i] == '^' && !quoted && i + 1 < line.size()) {
      ++i;
    }
    out += line[i];
  }
}

// The document with its texts in UTF-8, as the file tells cmd to read them:
// a text in the Windows code page is decoded. Such texts are rare, so only
// a document holding one is copied.
struct InUtf8 {
  explicit InUtf8(const sdk::DocumentView& document)
      : view{{}, keep(document.programPath), keep(document.title), document.cmdow, document.increment} {
    view.rows.reserve(document.rows.size());
    for (const sdk::RowView& row : document.rows)
      view.rows.push_back(sdk::RowView{keep(row.description), keep(row.programFile), keep(row.parameters)});
  }
  std::string_view keep(std::string_view text) { return texts.emplace_back(toUtf8(text)); }

  std::deque<std::string> texts;
  sdk::DocumentView view;
};

}  // namespace

std::string write(const sdk::DocumentView& document) {
  TextsSeen seen;
  requireOneLine(
      document.title, [] { return "The title"; }, seen);
  requireOneLine(
      document.programPath, [] { return "The program path"; }, seen);
  if (document.programPath.find('"') != std::string::npos)
    throw std::runtime_error("The program path holds a double quote, which no folder name can hold.");
  requireNoQuotedArgument(document.programPath, [] { return "The program path"; });
  std::size_t size = 512 + document.title.size() + document.programPath.size();
  // The path is stored with carets, so that wherever %PP% expands outside
  // quotes its special characters are text; where it expands inside quotes
  // it holds none (see appendRegAddData's callers). A value known only when
  // the file runs gets its carets then.
  const bool runtimePath = valueKnownOnlyWhenRun(document.programPath);
  const bool specialPath = runtimePath || needsCarets(document.programPath);
  // Whether a command's program file or parameters need carets, which puts
  // its line outside quotes.
  std::vector<bool> commandCarets(document.rows.size());
  bool anyCommandCarets = false;
  for (std::size_t i = 0; i < document.rows.size(); ++i) {
    const sdk::RowView& row = document.rows[i];
    const auto what = [i] { return "Command " + std::to_string(i + 1); };
    // Most rows are further commands of an entry, whose "*" needs no look.
    if (!isExtraCommand(row.description)) requireOneLine(row.description, what, seen);
    const TextBytes programFile = requireOneLine(row.programFile, what, seen);
    const TextBytes parameters = requireOneLine(row.parameters, what, seen);
    if ((programFile | parameters) & kArgumentBytes) {
      requireNoQuotedArgument(row.programFile, what);
      requireNoQuotedArgument(row.parameters, what);
    }
    commandCarets[i] = ((programFile | parameters) & kCaretBytes) != 0;
    anyCommandCarets = anyCommandCarets || commandCarets[i];
    size += 2 * (row.description.size() + row.programFile.size() + row.parameters.size()) + 100;
  }
  const RuntimeCopies copies =
      specialPath || anyCommandCarets ? runtimeCopiesOf(document, specialPath, commandCarets) : RuntimeCopies();
  if (document.increment < 1) throw std::runtime_error("The increment must be at least 1.");
  countEntries(document.rows, document.increment);
  if (seen.notUtf8) return write(InUtf8(document).view);

  std::string out;
  out.reserve(size);
  if (document.cmdow) out += "cmdow @ /HID\r\n";
  out += "@ECHO OFF\r\n";
  // cmd reads the lines in the console's code page; the texts are UTF-8.
  if (seen.nonAscii) out += "CHCP 65001 >NUL\r\n";
  // "!" is only text, whatever the computer's default.
  out += "SETLOCAL DISABLEDELAYEDEXPANSION\r\n";
  out.append("SET KEY=").append(kRunOnceExKey).append("\r\n");
  out.append(kIncrementSetting).append(std::to_string(document.increment)).append("\r\n");
  const auto programPath = [] { return "The program path"; };
  std::size_t lineStart = out.size();
  out += driveDetection(document.programPath);
  if (out.size() > lineStart) requireReadableLine(out, lineStart, 0, programPath);
  const PathExpansion pathEnd = pathExpansion(document.programPath);
  lineStart = out.size();
  const std::size_t pathStart = out.size() + 8;
  out.append("SET \"PP=");
  if (runtimePath)
    out.append(withPathPercentsDoubled(document.programPath));
  else
    appendPathWithCarets(out, document.programPath);
  const std::size_t pathLength = out.size() - pathStart;
  out.append("\"\r\n");
  requireReadableLine(out, lineStart, 0, programPath);
  if (runtimePath) out.append(kRuntimePathEscapes);
  appendRuntimeCopies(out, copies);
  std::string data;
  const auto literalData = [&out, &data](std::string_view text) {
    quoteForRegInto(text, data);
    appendRegAddData(out, data, !needsCarets(data));
  };
  lineStart = out.size();
  out += "REG ADD %KEY% /V TITLE /D ";
  literalData(document.title);
  requireReadableLine(out, lineStart, pathLength, [] { return "The title"; });
  std::string command;
  std::string copied;
  std::vector<std::size_t> plainQuotes;
  std::size_t entry = 0;
  std::size_t value = 0;
  for (std::size_t i = 0; i < document.rows.size(); ++i) {
    const sdk::RowView& row = document.rows[i];
    if (opensEntry(row, i == 0)) {
      ++entry;
      value = 0;
      if (!isExtraCommand(row.description)) {
        lineStart = out.size();
        out += "REG ADD %KEY%\\";
        appendEntryName(out, entry * static_cast<std::size_t>(document.increment));
        out += " /VE /D ";
        literalData(row.description);
        requireReadableLine(out, lineStart, pathLength,
                            [i] { return "The description of command " + std::to_string(i + 1); });
      }
    }
    const auto what = [i] { return "Command " + std::to_string(i + 1); };
    if (!specialPath && isPlainCommand(row, commandCarets[i])) {
      lineStart = out.size();
      appendPlainValueLine(out, entry * static_cast<std::size_t>(document.increment), kValueNames[value++], row);
      requireReadableLine(out, lineStart, pathLength, what);
      continue;
    }
    command.assign(row.programFile);
    if (!row.parameters.empty()) command.append(" ").append(row.parameters);
    if (defaultProgramLength(command) != row.programFile.size()) {
      out += kProgramLengthRemark;
      appendNumber(out, row.programFile.size());
      out += "\r\n";
    }
    std::string_view regData = commandForReg(command, pathEnd, plainQuotes, data);
    const bool outsideQuotes = specialPath || needsCarets(regData);
    if (outsideQuotes && !copies.empty()) regData = copied = withCopies(regData, copies);
    if (!plainQuotes.empty()) {
      lineStart = out.size();
      out += kPlainQuotesRemark;
      for (std::size_t number : plainQuotes) {
        out += ' ';
        appendNumber(out, number);
      }
      out += "\r\n";
      requireReadableLine(out, lineStart, pathLength, what);
    }
    lineStart = out.size();
    appendValueLineHead(out, entry * static_cast<std::size_t>(document.increment), kValueNames[value++]);
    appendRegAddData(out, regData, !outsideQuotes);
    requireReadableLine(out, lineStart, pathLength, what);
  }
  return out;
}

std::string write(const sdk::Document& document) { return write(sdk::viewOf(document)); }

namespace {

// The arguments of a REG ADD line: tokens split at blanks outside quotes,
// each kept as written.
void tokensInto(std::string_view s, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isBlank(s[i])) ++i;
    if (i == s.size()) break;
    const std::size_t start = i;
    bool quoted = false;
    for (; i < s.size() && (quoted || !isBlank(s[i])); ++i) {
      if (s[i] == '\\' && quoted && i + 1 < s.size() && s[i + 1] == '"')
        ++i;
      else if (s[i] == '"')
        quoted = !quoted;
    }
    out.push_back(s.substr(start, i - start));
  }
}

// True when the text holds only switches ("/f", "/t REG_SZ" would not count).
bool onlySwitches(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (isBlank(s[i])) {
      ++i;
      continue;
    }
    if (s[i] != '/') return false;
    while (i < s.size() && !isBlank(s[i])) ++i;
  }
  return true;
}

std::string_view withoutQuotes(std::string_view token) {
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"') return token.substr(1, token.size() - 2);
  return token;
}

// The part of a key after the RunOnceEx key: "" for the key itself, "\NNN"
// for an entry; nothing when the key is another one.
std::optional<std::string_view> runOnceExTail(std::string_view key) {
  key = withoutQuotes(key);
  for (std::string_view root :
       {std::string_view("%KEY%"), kRunOnceExKey,
        std::string_view("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx")})
    if (startsWithIgnoringAsciiCase(key, root)) return key.substr(root.size());
  return std::nullopt;
}

// Views into the line, or into the parser's buffer, valid until the next line.
struct RegAdd {
  std::string_view key;
  std::optional<std::string_view> valueName;  // /V
  bool defaultValue = false;                  // /VE
  std::optional<std::string_view> data;       // /D, inside its quotes
};

// Where the quoted data of "/D" starts (after its opening quote) and ends (at
// the last quote of the line, when only switches follow it). Taking the last
// quote keeps commands whole whatever quotes or backslashes they hold.
std::optional<std::pair<std::size_t, std::size_t>> quotedData(std::string_view line) {
  for (std::size_t at = line.find('/'); at != std::string_view::npos; at = line.find('/', at + 1)) {
    if (at == 0 || !isBlank(line[at - 1]) || at + 1 >= line.size() || toLowerAscii(line[at + 1]) != 'd') continue;
    std::size_t open = at + 2;
    if (open >= line.size() || !isBlank(line[open])) continue;
    while (open < line.size() && isBlank(line[open])) ++open;
    if (open >= line.size() || line[open] != '"') return std::nullopt;
    const std::size_t close = line.rfind('"');
    if (close <= open) return std::nullopt;
    if (!onlySwitches(line.substr(close + 1))) return std::nullopt;
    return std::pair{open + 1, close};
  }
  return std::nullopt;
}

// Parses a REG ADD line; rest and args are buffers reused from line to line.
std::optional<RegAdd> parseRegAdd(std::string_view line, std::string& rest, std::vector<std::string_view>& args) {
  if (!startsWithIgnoringAsciiCase(line, "reg")) return std::nullopt;
  // The quoted data is cut out first, so that what it holds cannot look like switches.
  RegAdd reg;
  std::string_view scanned = line;
  if (const auto span = quotedData(line)) {
    reg.data = line.substr(span->first, span->second - span->first);
    rest.assign(line.substr(0, span->first - 1)).append("\"\"").append(line.substr(span->second + 1));
    scanned = rest;
  }
  tokensInto(scanned, args);
  if (args.size() < 3 || !equalsIgnoringAsciiCase(args[0], "reg") || !equalsIgnoringAsciiCase(args[1], "add"))
    return std::nullopt;
  reg.key = withoutQuotes(args[2]);
  for (std::size_t i = 3; i < args.size(); ++i) {
    const std::string_view option = args[i];
    const bool hasNext = i + 1 < args.size();
    if (equalsIgnoringAsciiCase(option, "/ve")) {
      reg.defaultValue = true;
    } else if (equalsIgnoringAsciiCase(option, "/v") && hasNext) {
      reg.valueName = withoutQuotes(args[++i]);
    } else if (equalsIgnoringAsciiCase(option, "/d") && hasNext) {
      const std::string_view value = withoutQuotes(args[++i]);
      if (!reg.data) reg.data = value;
    } else if ((equalsIgnoringAsciiCase(option, "/t") || equalsIgnoringAsciiCase(option, "/s")) && hasNext) {
      ++i;
    }
  }
  return reg;
}

bool isNameCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// An entry's REG ADD line exactly as the writer writes it, without carets:
// "REG ADD %KEY%\NNN /VE /D "data" /f" or "... /V X /D "data" /f". Read
// without splitting it into arguments; parseRegAdd reads it the same way.
std::optional<RegAdd> writtenEntryLine(std::string_view line) {
  constexpr std::string_view kHead = "REG ADD %KEY%\\";
  constexpr std::string_view kTail = "\" /f";
  if (!line.starts_with(kHead) || !line.ends_with(kTail)) return std::nullopt;
  std::string_view rest = line.substr(kHead.size());
  std::size_t name = 0;
  while (name < rest.size() && isNameCharacter(rest[name])) ++name;
  if (name == 0) return std::nullopt;
  RegAdd reg;
  reg.key = line.substr(kHead.size() - 6, 6 + name);
  rest.remove_prefix(name);
  constexpr std::string_view kDefaultValue = " /VE /D \"";
  if (rest.starts_with(kDefaultValue)) {
    reg.defaultValue = true;
    rest.remove_prefix(kDefaultValue.size());
  } else if (rest.size() > 9 && rest.starts_with(" /V ") && isNameCharacter(rest[4]) &&
             rest.substr(5).starts_with(" /D \"")) {
    reg.valueName = rest.substr(4, 1);
    rest.remove_prefix(10);
  } else {
    return std::nullopt;
  }
  if (rest.size() < kTail.size()) return std::nullopt;
  reg.data = rest.substr(0, rest.size() - kTail.size());
  return reg;
}

}  // namespace

class Reader {
 public:
  void line(std::string_view text) {
    // Only leading blanks go: cmd keeps trailing ones in a SET value.
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    if (!text.empty() && text.front() == '@') text.remove_prefix(1);
    // Nearly every line is a REG ADD as the writer writes it, which none of
    // the settings and remarks below can be.
    if (text.starts_with("REG ADD ")) {
      entryLine(text);
    } else if (equalsIgnoringAsciiCase(trim(text), "cmdow @ /hid")) {
      recognised_ = true;
      document_.cmdow = true;
    } else if (startsWithIgnoringAsciiCase(text, "SET PP=")) {
      recognised_ = true;
      document_.programPath = std::string(text.substr(7));
    } else if (startsWithIgnoringAsciiCase(text, "SET \"PP=") && trimmedEnd(text).ends_with('"')) {
      // cmd takes the value up to the last quote, whatever blanks follow it.
      recognised_ = true;
      storedPath_.assign(text.substr(8, trimmedEnd(text).size() - 9));
      document_.programPath = withPathPercentsHalved(withoutPathCarets(storedPath_));
    } else if (text == kRuntimePathMark) {
      // The path was stored as typed; its carets come at run time.
      document_.programPath = withPathPercentsHalved(storedPath_);
    } else if (auto copy = runtimeCopy(trimmedEnd(text))) {
      addCopy(copies_, std::move(*copy));
    } else if (startsWithIgnoringAsciiCase(text, kIncrementSetting)) {
      recognised_ = number(text.substr(kIncrementSetting.size()), document_.increment) || recognised_;
    } else if (startsWithIgnoringAsciiCase(text, kProgramLengthRemark)) {
      int length = 0;
      if (number(text.substr(kProgramLengthRemark.size()), length)) programLength_ = length;
      return;
    } else if (startsWithIgnoringAsciiCase(text, kPlainQuotesRemark)) {
      plainQuotes(text.substr(kPlainQuotesRemark.size()));
      return;
    } else {
      entryLine(text);
    }
    programLength_.reset();
    plainQuotes_.clear();
  }

  std::optional<sdk::LoadedDocument> finish() {
    if (!recognised_) return std::nullopt;
    if (document_.increment == 0 && firstEntry_) number(*firstEntry_, document_.increment);
    return std::move(document_);
  }

 private:
  static bool number(std::string_view text, int& value) {
    text = trim(text);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
  }

  void entryLine(std::string_view text) {
    const bool carets = text.find('^') != std::string_view::npos;
    if (carets) {
      withoutCarets(text, unescaped_);
      text = unescaped_;
    }
    std::optional<RegAdd> reg = carets ? std::nullopt : writtenEntryLine(text);
    if (!reg) reg = parseRegAdd(text, rest_, args_);
    if (reg) regAdd(*reg);
  }

  void regAdd(const RegAdd& reg) {
    const auto tail = runOnceExTail(reg.key);
    if (!tail || !reg.data) return;
    recognised_ = true;
    if (tail->empty()) {
      if (reg.valueName && equalsIgnoringAsciiCase(*reg.valueName, "title"))
        unquoteFromRegInto(*reg.data, document_.title);
      return;
    }
    if (tail->front() != '\\' || tail->size() < 2) return;
    const std::string_view entry = tail->substr(1);
    if (!firstEntry_) firstEntry_ = std::string(entry);
    if (reg.defaultValue) {
      unquoteFromRegInto(*reg.data, text_);
      document_.rows.append(text_, {}, {});
      startRow(entry);
    } else if (reg.valueName) {
      if (entry != currentEntry_ || rowFilled_) {
        document_.rows.append("*", {}, {});
        startRow(entry);
      }
      fill(document_.rows.size() - 1, *reg.data);
      rowFilled_ = true;
    }
  }

  void plainQuotes(std::string_view numbers) {
    plainQuotes_.clear();
    for (std::size_t i = 0; i < numbers.size();) {
      while (i < numbers.size() && isBlank(numbers[i])) ++i;
      std::size_t value = 0;
      const auto [end, error] = std::from_chars(numbers.data() + i, numbers.data() + numbers.size(), value);
      if (error != std::errc()) break;
      plainQuotes_.push_back(value);
      i = static_cast<std::size_t>(end - numbers.data());
    }
    // Looked up once per quote of the command that follows.
    std::sort(plainQuotes_.begin(), plainQuotes_.end());
  }

  void startRow(std::string_view entry) {
    currentEntry_.assign(entry);
    rowFilled_ = false;
  }

  // Program file and parameters meet where defaultProgramLength says, or
  // where the writer's remark says when that would be wrong.
  void fill(std::size_t row, std::string_view data) {
    if (!copies_.empty()) data = copiesTyped_ = withCopiesTyped(data, copies_);
    const std::string_view command =
        commandFromData(data, pathExpansion(document_.programPath), plainQuotes_, command_);
    std::size_t split = defaultProgramLength(command);
    if (programLength_ && *programLength_ >= 0 && static_cast<std::size_t>(*programLength_) <= command.size() &&
        (static_cast<std::size_t>(*programLength_) == command.size() || command[*programLength_] == ' '))
      split = static_cast<std::size_t>(*programLength_);
    document_.rows.setText(row, VT_PROGRAM_FILE, command.substr(0, split));
    document_.rows.setText(row, VT_PARAMETERS, split < command.size() ? command.substr(split + 1) : std::string_view());
  }

  sdk::LoadedDocument document_;
  bool recognised_ = false;
  std::string currentEntry_;
  bool rowFilled_ = false;
  std::optional<std::string> firstEntry_;
  std::optional<int> programLength_;
  std::vector<std::size_t> plainQuotes_;
  std::string command_;
  std::string storedPath_;
  ReadCopies copies_;
  std::string copiesTyped_;
  std::string text_;
  std::string unescaped_;
  std::string rest_;
  std::vector<std::string_view> args_;
};

FileReader::FileReader() : reader_(std::make_unique<Reader>()) {}
FileReader::~FileReader() = default;

void FileReader::feed(std::string_view piece) {
  if (skipLineFeed_ && !piece.empty() && piece.front() == '\n') piece.remove_prefix(1);
  skipLineFeed_ = false;
  while (!piece.empty()) {
    const char* brk = findLineBreak(piece.data(), piece.size());
    const auto length = static_cast<std::size_t>(brk - piece.data());
    if (length == piece.size()) {
      pending_.append(piece);
      return;
    }
    if (pending_.empty()) {
      reader_->line(piece.substr(0, length));
    } else {
      pending_.append(piece.substr(0, length));
      reader_->line(pending_);
      pending_.clear();
    }
    std::size_t next = length + 1;
    if (*brk == '\r') {
      if (next == piece.size())
        skipLineFeed_ = true;
      else if (piece[next] == '\n')
        ++next;
    }
    piece.remove_prefix(next);
  }
}

std::optional<sdk::LoadedDocument> FileReader::finish() {
  if (!pending_.empty()) reader_->line(pending_);
  pending_.clear();
  return reader_->finish();
}

sdk::Document read(std::string_view text) {
  FileReader reader;
  reader.feed(text);
  auto loaded = reader.finish();
  return loaded ? sdk::toDocument(*loaded) : sdk::Document{};
}

}  // namespace vantrell::cmdformat
