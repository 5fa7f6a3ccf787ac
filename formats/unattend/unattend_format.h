#pragma once
// The command list as the first-logon commands of an answer file: the
// FirstLogonCommands of the Microsoft-Windows-Shell-Setup component in the
// oobeSystem pass, one SynchronousCommand per command row.

#include <cstddef>
#include <string>
#include <string_view>

#include "sdk/vantrell_plugin.hpp"

namespace vantrell::unattendformat {

// The limits Windows Setup documents for this list (its unattended setup
// reference: Order runs from 1 through 500, CommandLine holds at most 1024
// characters, Description 256); tests/formats/data/README.md names the pages.
constexpr std::size_t kMaxCommands = 500;
constexpr std::size_t kMaxCommandLineLength = 1024;
constexpr std::size_t kMaxDescriptionLength = 256;

// The answer file with the document's commands. `existing` is the file being
// replaced (empty for a new one): only its first-logon command list changes.
// Throws std::runtime_error naming the row when the document exceeds the format.
std::string write(const sdk::DocumentView& document, std::string_view existing);
// The same for a document of plain values.
std::string write(const sdk::Document& document, std::string_view existing);

// The commands of any answer file, or of a bare FirstLogonCommands fragment,
// read from the file. Its text is parsed where it was read, without a copy.
sdk::LoadedDocument readFile(const std::string& fileName);
// The same from a text, as plain values.
sdk::Document read(std::string_view text);

}  // namespace vantrell::unattendformat
