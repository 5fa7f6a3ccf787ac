#pragma once
// What the install batch file's writer and both of its readers must agree on
// about the Program Path (%PP%): how many backslashes its value ends with,
// which reg's escapes count, and the lines that give a value known only when
// the file runs its carets.

#include <cstddef>
#include <string_view>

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

std::size_t trailingBackslashes(std::string_view text);

// The backslashes the Program Path ends with once it has expanded: %~dp0 and
// the like (the folder of a batch argument) end in one of their own.
std::size_t expandedTrailingBackslashes(std::string_view programPath);

// How long the %PP% reference (any letter case) or doubled percent sign at
// the start of text is, and whether it is %PP%; 0 when text starts with
// neither.
std::size_t percentToken(std::string_view text, bool& isProgramPath);

}  // namespace vantrell
