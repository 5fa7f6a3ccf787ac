#include "core/base/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace vantrell {
namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at s, or 0 when it is not one.
std::size_t sequenceLength(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return 1;
  std::size_t length;
  unsigned min;
  unsigned cp;
  if (b0 >= 0xC2 && b0 <= 0xDF)
    length = 2, min = 0x80, cp = b0 & 0x1F;
  else if (b0 >= 0xE0 && b0 <= 0xEF)
    length = 3, min = 0x800, cp = b0 & 0x0F;
  else if (b0 >= 0xF0 && b0 <= 0xF4)
    length = 4, min = 0x10000, cp = b0 & 0x07;
  else
    return 0;
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (!isContinuation(b)) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

void appendLatin1(std::string& out, unsigned char c) {
  out.push_back(static_cast<char>(0xC0 | (c >> 6)));
  out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

class Cp1252Decoder {
 public:
  Cp1252Decoder() : cd_(iconv_open("UTF-8", "CP1252")) {}
  ~Cp1252Decoder() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Cp1252Decoder(const Cp1252Decoder&) = delete;
  Cp1252Decoder& operator=(const Cp1252Decoder&) = delete;

  // Bytes the code page leaves undefined come out as the control characters
  // of the same number, as Windows decodes them.
  std::string decode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        continue;
      }
      char in[1] = {static_cast<char>(c)};
      char buffer[8];
      char* inPtr = in;
      char* outPtr = buffer;
      std::size_t inLeft = 1;
      std::size_t outLeft = sizeof buffer;
      if (cd_ != reinterpret_cast<iconv_t>(-1) &&
          iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) {
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
      } else {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        appendLatin1(out, c);
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

// The whole text converted at once, or nothing when the converter refuses a
// byte of it. Every conversion done here at most doubles the byte count.
std::optional<std::string> converted(const char* to, const char* from, std::string_view text) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(2 * text.size() + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  const bool done = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!done) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  const auto word = [](const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  const char* const lastEight = bytes.size() >= 8 ? bytes.data() + bytes.size() - 8 : nullptr;
  while (!bytes.empty()) {
    // Plain ASCII, the bulk of most texts, sixteen bytes at a time, then
    // eight; the last few of a text of eight or more in the one load that
    // ends with them.
    if (bytes.size() >= 16 && ((word(bytes.data()) | word(bytes.data() + 8)) & kHighBits) == 0) {
      bytes.remove_prefix(16);
      continue;
    }
    if (bytes.size() >= 8) {
      if ((word(bytes.data()) & kHighBits) == 0) {
        bytes.remove_prefix(8);
        continue;
      }
    } else if (lastEight && (word(lastEight) & kHighBits) == 0) {
      return true;
    }
    const std::size_t length = sequenceLength(bytes);
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

bool holdsUtf8BeyondAscii(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80 && sequenceLength(bytes.substr(i)) > 1) return true;
  return false;
}

std::string toUtf8(std::string_view bytes) {
  if (isValidUtf8(bytes)) return std::string(bytes);
  // One decoder for the process, not one per thread: a thread's object with a
  // destructor keeps the plug-in that made it loaded until the thread ends,
  // and plug-ins link this code.
  static Cp1252Decoder decoder;
  static std::mutex inUse;
  const std::lock_guard lock(inUse);
  return decoder.decode(bytes);
}

std::string latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const unsigned char c : bytes)
    if (c < 0x80)
      out.push_back(static_cast<char>(c));
    else
      appendLatin1(out, c);
  return out;
}

std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  return converted("UTF-8", bigEndian ? "UTF-16BE" : "UTF-16LE", bytes);
}

std::optional<std::string> utf32ToUtf8(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 4 != 0) return std::nullopt;
  return converted("UTF-8", bigEndian ? "UTF-32BE" : "UTF-32LE", bytes);
}

std::string utf8ToUtf16(std::string_view text, bool bigEndian) {
  const std::string utf8 = toUtf8(text);
  std::optional<std::string> utf16 = converted(bigEndian ? "UTF-16BE" : "UTF-16LE", "UTF-8", utf8);
  if (!utf16) throw std::runtime_error("the text cannot be converted to UTF-16");
  return std::move(*utf16);
}

}  // namespace vantrell
