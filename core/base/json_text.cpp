#include "core/base/json_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/base/text_codec.h"

namespace vantrell {
namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void appendEscaped(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Start of the bytes not yet written. Unescaped runs are appended whole: for a"b the run "a"
  // goes out, then the escaped quote, and the last append adds "b".
  std::size_t copied = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(utf8.substr(copied, i - copied));
    copied = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out.append("\\u00").append(1, kHex[c >> 4]).append(1, kHex[c & 0xF]);
    }
  }
  out.append(utf8.substr(copied));
}

using Bytes16 = unsigned char __attribute__((vector_size(16)));
using Words2 = std::uint64_t __attribute__((vector_size(16)));

// Whether none of the sixteen bytes at p needs an escape or is beyond ASCII.
bool plainChunk(const char* p) {
  Bytes16 c;
  std::memcpy(&c, p, sizeof c);
  const Words2 marks = reinterpret_cast<Words2>((c < 0x20) | (c == '"') | (c == '\\') | (c > 0x7F));
  return (marks[0] | marks[1]) == 0;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  // Most of a long list's text is plain ASCII, which goes out sixteen bytes
  // at a time; ASCII bytes are the same in any reading of the rest.
  std::size_t plain = 0;
  while (plain + 16 <= text.size() && plainChunk(text.data() + plain)) plain += 16;
  out.append(text.substr(0, plain));
  const std::string_view rest = text.substr(plain);
  if (isAscii(rest))
    appendEscaped(out, rest);
  else
    appendEscaped(out, toUtf8(rest));
  out += '"';
}

void appendJsonRow(std::string& out, std::string_view description, std::string_view programFile,
                   std::string_view parameters) {
  out += "    {\n      \"description\": ";
  appendJsonString(out, description);
  out += ",\n      \"programFile\": ";
  appendJsonString(out, programFile);
  out += ",\n      \"parameters\": ";
  appendJsonString(out, parameters);
  out += "\n    }";
}

}  // namespace vantrell
