#pragma once
// Texts are bytes: UTF-8 where they are valid UTF-8, otherwise Windows-1252,
// the code page of the desktops older files were written on.

#include <optional>
#include <string>
#include <string_view>

namespace vantrell {

bool isValidUtf8(std::string_view bytes);

// Whether the bytes hold at least one UTF-8 sequence beyond ASCII: a text
// that is no valid UTF-8 but holds one was put together from texts in two
// encodings, and no single decoding gives all of it back.
bool holdsUtf8BeyondAscii(std::string_view bytes);

// The text as UTF-8: unchanged when it already is, else decoded as Windows-1252.
std::string toUtf8(std::string_view bytes);

// ISO-8859-1 text as UTF-8: every byte is the character of its number.
std::string latin1ToUtf8(std::string_view bytes);

// UTF-16 text without its byte-order mark as UTF-8, or nothing when the bytes
// are no UTF-16 (an odd count, a lone surrogate).
std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian);

// UTF-32 text as UTF-8, or nothing when the bytes are no UTF-32 (a count
// that is no multiple of four, a unit beyond Unicode or a surrogate).
std::optional<std::string> utf32ToUtf8(std::string_view bytes, bool bigEndian);

// The text, read as toUtf8 reads it, as UTF-16 without a byte-order mark.
std::string utf8ToUtf16(std::string_view text, bool bigEndian);

}  // namespace vantrell
