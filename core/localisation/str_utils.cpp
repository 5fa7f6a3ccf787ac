#include "core/localisation/str_utils.h"

#include <cstdint>

#include "core/base/text_codec.h"

namespace vantrell {

std::string_view TextBefore(char separator, std::string_view text) { return text.substr(0, text.find(separator)); }

std::string_view TextAfter(char separator, std::string_view text) {
  const auto at = text.find(separator);
  return at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The character of "#digits" starting at value[at] ('#'): the low 8 bits of the
// number, or of -1 when there are no digits or the number exceeds 32 bits.
char characterCode(std::string_view value, std::size_t& at) {
  std::size_t end = at + 1;
  std::int64_t number = 0;
  bool overflow = false;
  while (end < value.size() && isDigit(value[end])) {
    if (!overflow) {
      number = number * 10 + (value[end] - '0');
      overflow = number > INT32_MAX;
    }
    ++end;
  }
  if (end == at + 1 || overflow) number = -1;
  at = end;
  return static_cast<char>(static_cast<std::uint8_t>(number & 0xFF));
}

// A code beyond ASCII stands for the Windows-1252 character of that number.
// In a text whose own characters are UTF-8 it becomes that character's UTF-8;
// in a text written in Windows-1252 it stays the byte, as the rest of it is.
std::string withCodesInTheTextsEncoding(std::string decoded, const std::vector<std::size_t>& highCodes) {
  if (highCodes.empty()) return decoded;
  std::string own;
  std::string converted;
  for (std::size_t i = 0, next = 0; i < decoded.size(); ++i) {
    if (next < highCodes.size() && highCodes[next] == i) {
      converted += toUtf8(std::string_view(&decoded[i], 1));
      ++next;
    } else {
      own += decoded[i];
      converted += decoded[i];
    }
  }
  return isValidUtf8(own) ? converted : decoded;
}

}  // namespace

std::string DecodeValue(std::string_view value) {
  if (value.size() < 2) return {};
  std::string result;
  std::vector<std::size_t> highCodes;
  bool outside = true;
  std::size_t i = 0;
  while (i < value.size()) {
    const char c = value[i];
    const bool hasNext = i + 1 < value.size();
    if (c == '\'') {
      if (i == 0) {
        outside = false;
        ++i;
      } else if (hasNext && value[i + 1] == '\'') {
        if (!outside) result += '\'';
        i += 2;
      } else {
        if (!outside && hasNext && value[i + 1] != '#') return {};
        outside = !outside;
        ++i;
      }
    } else if (c == '#' && outside) {
      const char code = characterCode(value, i);
      if (static_cast<unsigned char>(code) >= 0x80) highCodes.push_back(result.size());
      result += code;
    } else {
      result += c;
      ++i;
    }
  }
  return outside ? withCodesInTheTextsEncoding(std::move(result), highCodes) : std::string();
}

namespace {

// Blanks and control characters; a zero byte ends the text instead.
bool isBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::vector<std::string> SplitListValue(std::string_view value) {
  value = value.substr(0, value.find('\0'));
  std::vector<std::string> items;
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < value.size() && isBlank(value[i])) ++i;
  };
  skipBlanks();
  while (i < value.size()) {
    std::string item;
    if (value[i] == '\'') {
      for (++i; i < value.size(); ++i) {
        if (value[i] != '\'') {
          item += value[i];
        } else if (i + 1 < value.size() && value[i + 1] == '\'') {
          item += '\'';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    } else {
      const std::size_t begin = i;
      while (i < value.size() && static_cast<unsigned char>(value[i]) > 32 && value[i] != ',') ++i;
      item.assign(value.substr(begin, i - begin));
    }
    items.push_back(std::move(item));
    skipBlanks();
    if (i < value.size() && value[i] == ',') {
      if (i + 1 == value.size()) items.emplace_back();
      ++i;
      skipBlanks();
    }
  }
  return items;
}

std::string LanguageNameOf(std::string_view fileName) {
  const auto separator = fileName.find_last_of("\\/:");
  const std::string_view name = separator == std::string_view::npos ? fileName : fileName.substr(separator + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return std::string(name.substr(0, dot));
}

}  // namespace vantrell
