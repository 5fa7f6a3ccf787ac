#pragma once
// The install batch file written by ex_cmd.dll and read by im_cmd.dll: every
// command registered under RunOnceEx so Windows runs them in list order at the
// next logon.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/vantrell_plugin.hpp"

namespace vantrell::cmdformat {

inline constexpr std::string_view kRunOnceExKey = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";

// The largest entry name: entry names are three digits.
inline constexpr int kLastEntryName = 999;

// Value names of one entry, in the order Windows runs them: one character
// each, so that "10" can never run before "2", and a first value "1" that
// the editor's own batch reader recognises.
inline constexpr std::string_view kValueNames = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The whole batch file for a document; raises a clear error for a document the
// format cannot hold (too many entries, too many commands in one entry, line
// breaks in a text).
std::string write(const sdk::DocumentView& document);
std::string write(const sdk::Document& document);

class Reader;

// Reads a batch file given in pieces of any size; lines it does not
// understand are skipped.
class FileReader {
 public:
  FileReader();
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  void feed(std::string_view piece);
  // The document; nothing when no line was one of this format's.
  std::optional<sdk::LoadedDocument> finish();

 private:
  std::unique_ptr<Reader> reader_;
  std::string pending_;
  bool skipLineFeed_ = false;
};

// Reads a whole batch file; one without any line of this format reads as
// an empty document.
sdk::Document read(std::string_view text);

// Where a command's program file ends when nothing says otherwise: after a
// leading quoted part (with \" or " quotes), else at the first blank.
std::size_t defaultProgramLength(std::string_view command);

// A text between the double quotes of a REG ADD /D argument, as cmd and reg
// hand it to the registry: percent signs doubled, quotes and the backslashes
// before them escaped.
std::string quoteForReg(std::string_view text);
std::string unquoteFromReg(std::string_view quoted);

}  // namespace vantrell::cmdformat
