#pragma once
// The small text functions of the language files: splitting at a separator,
// the quoted-string and list encodings of values, and language names.

#include <string>
#include <string_view>
#include <vector>

namespace vantrell {

// The text before the first separator; the whole text when there is none.
std::string_view TextBefore(char separator, std::string_view text);
// The text after the first separator; empty when there is none.
std::string_view TextAfter(char separator, std::string_view text);

// A value in the quoted-string encoding: quoted parts ('...' with '' for one
// quote), character codes (#65) and plain characters, mixed. A value shorter
// than two characters, or a malformed one, decodes to the empty text.
std::string DecodeValue(std::string_view value);

// A value in the list encoding: items separated by ","; a quoted item runs to
// its closing quote ('' for one quote), an unquoted one to the next "," or
// blank. A "," at the very end adds one empty item. Items are not decoded.
std::vector<std::string> SplitListValue(std::string_view value);

// The language a file name names: the name part of the path without its
// extension; empty when the name part has no extension.
std::string LanguageNameOf(std::string_view fileName);

}  // namespace vantrell
