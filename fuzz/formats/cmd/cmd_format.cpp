// Any bytes as a batch file for im_cmd.dll's parser: reading never fails, and
// whatever it reads, if the writer accepts it, reads back the same (its texts
// in the Windows code page as UTF-8, which the writer writes them in). Every
// line written is one command as cmd splits it: nothing in it can start another.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "core/base/text_codec.h"
#include "formats/cmd/cmd_format.h"

namespace {

bool startsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

// True when cmd would run the line as one command: no &, |, <, >, ( or )
// outside quotes without a caret, and no caret at its end joining the next line.
bool oneCommand(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == '^') {
      if (i + 1 == line.size()) return false;
      ++i;
    } else if (!quoted && (c == '&' || c == '|' || c == '<' || c == '>' || c == '(' || c == ')')) {
      return false;
    }
  }
  return true;
}

void checkLines(std::string_view written) {
  // The loop's letter (at kLoopLetter) is D unless the searched folder's name holds a D.
  constexpr std::string_view kDriveSearch = "FOR %%D IN (C D E F G H I J K L M N O P Q R S T U V W X Y Z) DO ";
  constexpr std::size_t kLoopLetter = kDriveSearch.find('D');
  while (!written.empty()) {
    const std::size_t end = written.find("\r\n");
    if (end == std::string_view::npos) std::abort();  // every line ends with CRLF
    std::string_view line = written.substr(0, end);
    written.remove_prefix(end + 2);
    if (line.find_first_of(std::string_view("\r\n\0\x1A", 4)) != std::string_view::npos) std::abort();
    if (line == "cmdow @ /HID" || line == "@ECHO OFF" || line == "CHCP 65001 >NUL" ||
        line == "SETLOCAL DISABLEDELAYEDEXPANSION")
      continue;
    if (startsWith(line, "REM ")) {
      if (line.find_first_not_of("REM Programfilelngthaiquos0123456789") != std::string_view::npos) std::abort();
      continue;
    }
    if (startsWith(line, "IF NOT DEFINED ")) {
      const std::size_t name = line.find(' ', 15);
      const std::string_view search = line.substr(name == std::string_view::npos ? line.size() : name + 1);
      if (search.size() < kDriveSearch.size() || !std::isalpha(static_cast<unsigned char>(search[kLoopLetter])) ||
          !startsWith(search, kDriveSearch.substr(0, kLoopLetter)) ||
          !startsWith(search.substr(kLoopLetter + 1), kDriveSearch.substr(kLoopLetter + 1)))
        std::abort();
      line.remove_prefix(name + 1 + kDriveSearch.size());
    }
    if (startsWith(line, "IF DEFINED PP ")) line.remove_prefix(14);
    // The caret lines of a copy of a value known only when the file runs.
    if (startsWith(line, "IF DEFINED VT_RUN")) {
      const std::size_t name = line.find_first_not_of("0123456789", 17);
      if (name == 17 || name == std::string_view::npos || line[name] != ' ') std::abort();
      line.remove_prefix(name + 1);
    }
    if (!startsWith(line, "REG ADD %KEY%") && !startsWith(line, "SET ") && !startsWith(line, "IF EXIST \""))
      std::abort();
    if (!oneCommand(line)) std::abort();
  }
}

vantrell::sdk::Document inUtf8(vantrell::sdk::Document d) {
  d.title = vantrell::toUtf8(d.title);
  d.programPath = vantrell::toUtf8(d.programPath);
  for (vantrell::sdk::Row& row : d.rows)
    for (std::string* text : {&row.description, &row.programFile, &row.parameters}) *text = vantrell::toUtf8(*text);
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vantrell::sdk::Document read = vantrell::cmdformat::read(text);
  std::string written;
  try {
    written = vantrell::cmdformat::write(read);
  } catch (const std::runtime_error&) {
    return 0;  // beyond what the format holds (line breaks, too many entries)
  }
  checkLines(written);
  if (!(vantrell::cmdformat::read(written) == inUtf8(read))) std::abort();
  return 0;
}
