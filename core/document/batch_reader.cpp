#include "core/document/batch_reader.h"

#include <cerrno>
#include <system_error>

#include "core/base/ascii_case.h"
#include "core/base/atomic_file.h"
#include "core/base/line_breaks.h"

namespace vantrell {
namespace {

constexpr std::string_view kCmdowLine = "cmdow @ /HID";
constexpr std::string_view kTitlePrefix = "REG ADD %KEY% /V TITLE /D \"";
constexpr std::string_view kProgramPathPrefix = "SET PP=";
constexpr std::string_view kEntryPrefix = "REG ADD %KEY%\\";
// The entry prefix, a three-character entry name and a space.
constexpr std::size_t kEntryHeadLength = 18;
constexpr std::string_view kDescriptionPrefix = "/VE /D \"";
constexpr std::string_view kValuePrefix = "/V ";
// A value name, a space, "/D", a space and a double quote.
constexpr std::size_t kValueHeadLength = 6;
// A double quote, a space and "/f".
constexpr std::size_t kLineTailLength = 4;

std::string_view dropFirst(std::string_view s, std::size_t n) { return s.substr(n < s.size() ? n : s.size()); }
std::string_view dropLast(std::string_view s, std::size_t n) { return s.substr(0, n < s.size() ? s.size() - n : 0); }

}  // namespace

bool isBatchFileArgument(std::string_view argument) {
  return argument.size() >= 4 && equalsIgnoringAsciiCase(argument.substr(argument.size() - 4), ".cmd");
}

BatchReader::BatchReader(Document& document) : document_(document) {}

void BatchReader::readLine(std::string_view text) {
  if (text == kCmdowLine) {
    DocumentHeader header = document_.header();
    header.cmdow = true;
    document_.setHeader(std::move(header));
  }
  if (text.starts_with(kTitlePrefix)) {
    text = dropLast(text, kLineTailLength);
    DocumentHeader header = document_.header();
    header.title = std::string(dropFirst(text, kTitlePrefix.size()));
    document_.setHeader(std::move(header));
  }
  if (text.starts_with(kProgramPathPrefix)) {
    DocumentHeader header = document_.header();
    header.programPath = std::string(dropFirst(text, kProgramPathPrefix.size()));
    document_.setHeader(std::move(header));
  }
  if (!text.starts_with(kEntryPrefix)) return;

  text = dropFirst(text, kEntryHeadLength);
  if (text.starts_with(kDescriptionPrefix)) {
    text = dropFirst(dropLast(text, kLineTailLength), kDescriptionPrefix.size());
    document_.append(text, {}, {});
    currentRow_ = document_.rowCount() - 1;
    currentRowFilled_ = false;
  }
  if (text.starts_with(kValuePrefix)) readValueLine(text);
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
  const std::string_view command = dropFirst(text, kValueHeadLength);
  const std::size_t blank = command.find(' ');
  const std::string_view programFile = command.substr(0, blank);
  std::string_view parameters = blank == std::string_view::npos ? std::string_view() : command.substr(blank + 1);
  if (!parameters.empty() && parameters.back() != ' ') {
    parameters_.assign(parameters).push_back(' ');
    parameters = parameters_;
  }
  document_.setCommand(*currentRow_, programFile, parameters);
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
  pending_.clear();
  skipLineFeed_ = false;
  document_.setUnsavedChanges(false);
}

void BatchReader::readFile(const std::filesystem::path& path) {
  pending_.clear();
  skipLineFeed_ = false;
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
      return error.what();
    }
  }
  return std::nullopt;
}

}  // namespace vantrell
