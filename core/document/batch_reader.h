#pragma once
// Reads install batch files into the document: the header lines and the
// registry lines that describe each command. Every other line is ignored.
// Bytes may arrive in pieces of any size, so a file is read in a stream and
// only the current line and the rows are held.
// This reader keeps the editor's long-standing, strict reading of files named on
// the command line; im_cmd.dll reads the same files tolerantly for File › Open.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/batch_program_path.h"
#include "core/document/document.h"

namespace vantrell {

// True for a command-line argument that names a batch file: its last four
// characters, in lower case, are ".cmd".
bool isBatchFileArgument(std::string_view argument);

class BatchReader {
 public:
  explicit BatchReader(Document& document);

  // Reads a whole file and clears the unsaved-changes flag at its end. Throws
  // std::system_error, with the operating system's description, when the
  // file cannot be opened or read; what was read until then stays.
  void readFile(const std::filesystem::path& path);

  // The stream form of readFile: bytes in any pieces, then finishFile().
  void feed(std::string_view bytes);
  void finishFile();

  void readLine(std::string_view line);

 private:
  void readHeaderLine(std::string_view text);
  void readEntryLine(std::string_view text);
  void readValueLine(std::string_view text);
  void setProgramPath(std::string_view path);
  // What one file's reading leaves behind, cleared before the next file.
  void forgetFile();

  Document& document_;
  // The row that value lines fill; it carries over from line to line and
  // from file to file.
  std::optional<std::size_t> currentRow_;
  bool currentRowFilled_ = false;
  std::string pending_;
  bool skipLineFeed_ = false;
  // What %PP% brings where it expands, from the Program Path this file's SET
  // line gave: the backslashes it ends with, which the writer doubled for reg
  // before a quote or at the end of a command's data, and whether it brings
  // nothing. A file without the line sets no path.
  PathExpansion pathEnd_ = pathExpansion({});
  // The value of this file's SET "PP=..." line as written.
  std::string storedPath_;
  // The values this file copies for its commands written outside quotes.
  ReadCopies copies_;
  std::string copiesTyped_;
  // Room for a line's data with its escapes taken away.
  std::string unquoted_;
  std::string literal_;
  std::string command_;
  std::string descriptionLine_;
};

// Reads every batch-file argument in order. Stops at the first file that
// cannot be read and returns its error message, in the current language; the
// rows read so far stay.
std::optional<std::string> readBatchFileArguments(Document& document, const std::vector<std::string>& arguments);

}  // namespace vantrell
