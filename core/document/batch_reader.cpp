#include "core/document/batch_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "core/base/ascii_case.h"
#include "core/base/atomic_file.h"
#include "core/base/batch_program_path.h"
#include "core/base/line_breaks.h"
#include "core/localisation/message.h"

namespace vantrell {
namespace {

constexpr std::string_view kCmdowLine = "cmdow @ /HID";
constexpr std::string_view kTitlePrefix = "REG ADD %KEY% /V TITLE /D ";
constexpr std::string_view kProgramPathPrefix = "SET PP=";
constexpr std::string_view kQuotedProgramPathPrefix = "SET \"PP=";
constexpr std::string_view kEntryPrefix = "REG ADD %KEY%\\";
// The entry prefix, a three-character entry name and a space.
constexpr std::size_t kEntryHeadLength = 18;
constexpr std::string_view kDescriptionPrefix = "/VE /D ";
constexpr std::string_view kValuePrefix = "/V ";
// A value name, a space, "/D" and a space.
constexpr std::size_t kValueHeadLength = 5;
// A space and "/f".
constexpr std::size_t kLineTailLength = 3;
// A file of some gigabytes is read without asking for room for all its rows.
constexpr std::uintmax_t kMostRowsReservedAtOnce = 1u << 24;

std::string_view dropFirst(std::string_view s, std::size_t n) { return s.substr(n < s.size() ? n : s.size()); }
std::string_view dropLast(std::string_view s, std::size_t n) { return s.substr(0, n < s.size() ? s.size() - n : 0); }

// The text with every caret taken as making the character after it plain,
// as cmd reads it outside quotes.
std::string_view withoutCarets(std::string_view text, std::string& buffer) {
  if (text.find('^') == std::string_view::npos) return text;
  buffer.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '^' && i + 1 < text.size()) ++i;
    buffer += text[i];
  }
  return buffer;
}

// Whether a "/D" argument starts as data does: "..." or, where cmd would act
// on a character in it, ^"...^" with a caret before each such character.
bool isQuotedData(std::string_view argument) { return argument.starts_with('"') || argument.starts_with("^\""); }

// The data of a "/D" argument, its line's " /f" already cut. The quotes are
// cut blindly, as ever.
std::string_view dataOf(std::string_view argument, std::string& buffer) {
  if (argument.starts_with("^\"")) return withoutCarets(dropFirst(dropLast(argument, 2), 2), buffer);
  return dropFirst(dropLast(argument, 1), 1);
}

// A title or description as reg receives it: the writer doubles a percent
// sign for cmd, and for reg writes a quote as \" and doubles the backslashes
// before a quote or the closing one. Text without any of these is as it stands.
std::string_view literalText(std::string_view data, std::string& buffer) {
  if (data.empty()) return data;
  const bool escaped =
      std::memchr(data.data(), '%', data.size()) || std::memchr(data.data(), '"', data.size()) || data.back() == '\\';
  if (!escaped) return data;
  buffer.clear();
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '%' && i + 1 < data.size() && data[i + 1] == '%') {
      buffer += '%';
      ++i;
    } else if (data[i] == '\\') {
      std::size_t run = 0;
      while (i < data.size() && data[i] == '\\') ++run, ++i;
      const bool quoted = i < data.size() && data[i] == '"';
      buffer.append(quoted || i == data.size() ? run / 2 : run, '\\');
      if (quoted && run % 2 == 1)
        buffer += '"';
      else
        --i;
    } else {
      buffer += data[i];
    }
  }
  return buffer;
}

// Appends the run of backslashes at data[start] as the editor had it, with
// the quote after it if one follows; returns where both end. expanded is how
// many backslashes %PP% brings just before the run when it expands: reg reads
// them with the run, but they belong to the path, not to the command.
std::size_t appendTypedRun(std::string_view data, std::size_t start, std::size_t expanded, std::string& out) {
  std::size_t end = start;
  while (end < data.size() && data[end] == '\\') ++end;
  const std::size_t total = expanded + (end - start);
  const auto typed = [expanded](std::size_t kept) { return kept > expanded ? kept - expanded : 0; };
  if (end == data.size()) {
    // The writer doubles a run before the closing quote. An odd run is typed
    // by hand: reg would take its last backslash with the closing quote and
    // the rest of the line as data, so it is read as the backslash meant.
    out.append(typed((total + 1) / 2), '\\');
    return end;
  }
  if (data[end] != '"') {
    out.append(end - start, '\\');
    return end;
  }
  // reg halves a run before a quote; the quote keeps the backslash that
  // marks it in the editor.
  out.append(typed(total / 2), '\\').append("\\\"");
  return end + 1;
}

// The command as the editor had it when the writer put it in a value line's
// data: for reg, the writer doubles the backslashes before a quote and at the
// end of the data, counting those that %PP% ends with (path.backslashes) when
// it expands just before them, or those typed before an empty one. A bare
// quote stays as it is, as does data without a quote or a trailing backslash.
std::string_view typedCommand(std::string_view data, const PathExpansion& path, std::string& buffer) {
  if (data.find('"') == std::string_view::npos && !data.ends_with('\\')) return data;
  buffer.clear();
  std::size_t expanded = 0;
  std::size_t before = 0;  // the backslashes right before, typed or expanded
  std::size_t i = 0;
  while (i < data.size()) {
    std::size_t tokenBackslashes = 0;
    if (const std::size_t token = percentToken(data.substr(i), path.backslashes, tokenBackslashes)) {
      const bool vanishes = path.empty && isPathReference(data.substr(i, token));
      buffer.append(data.substr(i, token));
      before = expanded = vanishes ? before : tokenBackslashes;
      i += token;
      continue;
    }
    before = 0;
    if (data[i] == '\\') {
      const std::size_t start = i;
      i = appendTypedRun(data, i, expanded, buffer);
      // A run kept as typed stands before a token or another character.
      if (i < data.size() && data[i - 1] == '\\') before = expanded + (i - start);
    } else {
      // Up to the next character that may start a token or a run.
      const std::size_t end = std::min(data.find_first_of("%\\", i + 1), data.size());
      buffer.append(data.substr(i, end - i));
      i = end;
    }
    expanded = 0;
  }
  return buffer;
}

}  // namespace

bool isBatchFileArgument(std::string_view argument) {
  return argument.size() >= 4 && equalsIgnoringAsciiCase(argument.substr(argument.size() - 4), ".cmd");
}

BatchReader::BatchReader(Document& document) : document_(document) {}

void BatchReader::readLine(std::string_view text) {
  // Nearly every line is an entry's, which none of the header lines can be.
  if (text.starts_with(kEntryPrefix))
    readEntryLine(dropFirst(text, kEntryHeadLength));
  else
    readHeaderLine(text);
}

void BatchReader::readHeaderLine(std::string_view text) {
  if (text == kCmdowLine) {
    DocumentHeader header = document_.header();
    header.cmdow = true;
    document_.setHeader(std::move(header));
  }
  if (text.starts_with(kTitlePrefix) && isQuotedData(dropFirst(text, kTitlePrefix.size()))) {
    const std::string_view data = dataOf(dropFirst(dropLast(text, kLineTailLength), kTitlePrefix.size()), unquoted_);
    DocumentHeader header = document_.header();
    header.title = std::string(literalText(data, literal_));
    document_.setHeader(std::move(header));
  }
  if (text.starts_with(kProgramPathPrefix)) setProgramPath(dropFirst(text, kProgramPathPrefix.size()));
  // The form that keeps the path's special characters plain: SET "PP=...",
  // with a caret before each of them.
  if (text.starts_with(kQuotedProgramPathPrefix) && text.ends_with('"')) {
    storedPath_.assign(dropFirst(dropLast(text, 1), kQuotedProgramPathPrefix.size()));
    setProgramPath(withPathPercentsHalved(withoutCarets(storedPath_, unquoted_)));
  }
  // A path known only when the file runs was stored as typed; its carets
  // come at run time.
  if (text == kRuntimePathMark) setProgramPath(withPathPercentsHalved(storedPath_));
  if (auto copy = runtimeCopy(text)) addCopy(copies_, std::move(*copy));
}

// The line after its entry name: a description or a value.
void BatchReader::readEntryLine(std::string_view text) {
  if (text.starts_with(kDescriptionPrefix) && isQuotedData(dropFirst(text, kDescriptionPrefix.size()))) {
    const std::string_view data =
        dataOf(dropFirst(dropLast(text, kLineTailLength), kDescriptionPrefix.size()), unquoted_);
    const std::string_view description = literalText(data, literal_);
    document_.append(description, {}, {});
    currentRow_ = document_.rowCount() - 1;
    currentRowFilled_ = false;
    // As ever, a description that reads like a value line is read as one too.
    if (!description.starts_with(kValuePrefix)) return;
    descriptionLine_.assign(description);
    text = descriptionLine_;
  }
  if (text.starts_with(kValuePrefix)) readValueLine(text);
}

void BatchReader::setProgramPath(std::string_view path) {
  DocumentHeader header = document_.header();
  header.programPath = std::string(path);
  pathEnd_ = pathExpansion(path);
  document_.setHeader(std::move(header));
}

void BatchReader::readValueLine(std::string_view text) {
  text = dropFirst(dropLast(text, kLineTailLength), kValuePrefix.size());
  if (text.starts_with('0')) text.remove_prefix(1);
  // A value named other than 1 is a further command of the entry, and so is a
  // first value that arrives before any row exists.
  if (!text.starts_with('1') || !currentRow_) {
    document_.append(kNoDescription, {}, {});
    currentRow_ = document_.rowCount() - 1;
    currentRowFilled_ = false;
  }
  if (currentRowFilled_) return;

  // The program file ends at the first blank. The parameters are the rest,
  // each blank-separated piece followed by a blank: the rest as it stands,
  // with a blank added unless it already ends in one.
  std::string_view data = dataOf(dropFirst(text, kValueHeadLength), unquoted_);
  if (!copies_.empty()) data = copiesTyped_ = withCopiesTyped(data, copies_);
  const std::string_view command = typedCommand(data, pathEnd_, command_);
  const std::size_t blank = command.find(' ');
  const std::string_view programFile = command.substr(0, blank);
  const std::string_view parameters = blank == std::string_view::npos ? std::string_view() : command.substr(blank + 1);
  const bool addBlank = !parameters.empty() && parameters.back() != ' ';
  document_.setCommand(*currentRow_, programFile, parameters, std::string_view(" ", addBlank ? 1 : 0));
  currentRowFilled_ = true;
}

void BatchReader::feed(std::string_view bytes) {
  if (skipLineFeed_ && !bytes.empty() && bytes.front() == '\n') bytes.remove_prefix(1);
  skipLineFeed_ = false;
  while (!bytes.empty()) {
    const char* brk = findLineBreak(bytes.data(), bytes.size());
    const auto length = static_cast<std::size_t>(brk - bytes.data());
    if (length == bytes.size()) {
      pending_.append(bytes);
      return;
    }
    if (pending_.empty()) {
      readLine(bytes.substr(0, length));
    } else {
      pending_.append(bytes.substr(0, length));
      readLine(pending_);
      pending_.clear();
    }
    std::size_t next = length + 1;
    if (*brk == '\r') {
      if (next == bytes.size())
        skipLineFeed_ = true;
      else if (bytes[next] == '\n')
        ++next;
    }
    bytes.remove_prefix(next);
  }
}

void BatchReader::finishFile() {
  if (!pending_.empty()) readLine(pending_);
  forgetFile();
  document_.setUnsavedChanges(false);
}

void BatchReader::forgetFile() {
  pending_.clear();
  skipLineFeed_ = false;
  pathEnd_ = pathExpansion({});
  storedPath_.clear();
  copies_.clear();
}

void BatchReader::readFile(const std::filesystem::path& path) {
  forgetFile();
  // Room for the rows of a file as the editor writes them (a description line
  // and a command line each, together well over 64 bytes); a file with more
  // rows grows the list as ever, and room left unused is never touched.
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (!error) document_.reserveRows(std::min<std::uintmax_t>(size / 64, kMostRowsReservedAtOnce));
  if (!readFileInPieces(path, [this](std::string_view piece) { feed(piece); }))
    throw std::system_error(ENOENT, std::generic_category(), path.string());
  finishFile();
}

std::optional<std::string> readBatchFileArguments(Document& document, const std::vector<std::string>& arguments) {
  BatchReader reader(document);
  for (const auto& argument : arguments) {
    if (!isBatchFileArgument(argument)) continue;
    try {
      reader.readFile(argument);
    } catch (const std::system_error& error) {
      return messageText(error);
    }
  }
  return std::nullopt;
}

}  // namespace vantrell
