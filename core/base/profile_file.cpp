#include "core/base/profile_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "core/base/ascii_case.h"
#include "core/base/atomic_file.h"
#include "core/base/line_breaks.h"
#include "core/base/text_codec.h"

namespace vantrell {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// CR and LF must stay out of this set: the snapshot's walk back from a "[" goes over blanks and
// has to stop at the end of the previous line.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Walks the lines of a text; a line ends at CR, LF or CRLF, and the last line
// need not end at all.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text, std::size_t from = 0) : text_(text), pos_(from) {}

  // Gives the next line without its line end, and the offset where it starts. For "a\r\nb" that is
  // "a" at 0, then "b" at 3. A line end at the very end of the text does not produce a further
  // empty line.
  bool next(std::string_view& line, std::size_t& lineStart) {
    if (pos_ >= text_.size()) return false;
    lineStart = pos_;
    const char* begin = text_.data() + pos_;
    const std::size_t rest = text_.size() - pos_;
    const char* end = findLineBreak(begin, rest);
    line = std::string_view(begin, static_cast<std::size_t>(end - begin));
    pos_ += line.size();
    if (pos_ < text_.size()) {
      const bool crlf = text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n';
      pos_ += crlf ? 2 : 1;
    }
    return true;
  }

  std::size_t position() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_;
};

// The name of a section header line, or nothing when the line is no header.
std::optional<std::string_view> sectionName(std::string_view trimmedLine) {
  // Expects a trimmed line. The last "]" closes the name, so "[a]b]" names "a]b", and text after
  // that bracket is ignored. "[]" is a header with an empty name.
  if (trimmedLine.empty() || trimmedLine.front() != '[') return std::nullopt;
  const auto close = trimmedLine.rfind(']');
  if (close == 0 || close == std::string_view::npos) return std::nullopt;
  return trim(trimmedLine.substr(1, close - 1));
}

// Both members are views into the text that was parsed and must not outlive it.
struct KeyLine {
  std::string_view name;
  std::string_view value;
};

// A key line splits at its first "="; comments and lines without "=" are no keys.
std::optional<KeyLine> keyLine(std::string_view trimmedLine) {
  if (trimmedLine.empty() || trimmedLine.front() == ';') return std::nullopt;
  // Later "=" signs belong to the value: "a=b=c" gives the name "a" and the value "b=c".
  const auto equals = trimmedLine.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyLine{trim(trimmedLine.substr(0, equals)), trim(trimmedLine.substr(equals + 1))};
}

bool isQuote(char c) { return c == '"' || c == '\''; }

// Removes one pair at most, and only when both ends carry the same quote. encodeValue relies on
// this when it adds a pair around a value that is itself quoted.
std::string_view withoutOuterQuotes(std::string_view value) {
  if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

std::string_view skipBom(std::string_view text) {
  return text.starts_with(kUtf8Bom) ? text.substr(kUtf8Bom.size()) : text;
}

// Windows editors save "Unicode" text as UTF-16 with a byte-order mark. Such
// a file is worked on as UTF-8 and written back as UTF-16 in the same order.
// Other tools leave the mark out; their files start with a character of
// ASCII beside a zero byte, which no 8-bit settings file holds.
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

struct Utf16 {
  bool bigEndian = false;
  bool marked = true;
};

struct FileText {
  std::string text;
  std::optional<Utf16> utf16;
};

std::optional<Utf16> utf16Of(std::string_view content) {
  if (content.starts_with(kUtf16LeBom)) return Utf16{false, true};
  if (content.starts_with(kUtf16BeBom)) return Utf16{true, true};
  if (content.size() < 2 || content.size() % 2 != 0 || (content[0] == '\0') == (content[1] == '\0')) return std::nullopt;
  const bool bigEndian = content[0] == '\0';
  if (static_cast<unsigned char>(content[bigEndian ? 1 : 0]) >= 0x80) return std::nullopt;
  return Utf16{bigEndian, false};
}

// The file's text as UTF-8, or nothing when it claims UTF-16 and is none.
std::optional<FileText> decoded(std::string content) {
  const std::optional<Utf16> utf16 = utf16Of(content);
  if (!utf16) return FileText{std::move(content), std::nullopt};
  std::optional<std::string> text =
      utf16ToUtf8(std::string_view(content).substr(utf16->marked ? 2 : 0), utf16->bigEndian);
  if (!text) return std::nullopt;
  return FileText{std::move(*text), utf16};
}

std::string encoded(const std::string& text, const std::optional<Utf16>& utf16) {
  if (!utf16) return text;
  const std::string_view mark = !utf16->marked ? "" : utf16->bigEndian ? kUtf16BeBom : kUtf16LeBom;
  return std::string(mark) + utf8ToUtf16(text, utf16->bigEndian);
}

// A value cut to the read limit; a UTF-8 text is cut before the character
// the limit would split.
std::string cutToLimit(std::string_view value) {
  if (value.size() <= kProfileValueLimit) return std::string(value);
  std::size_t end = kProfileValueLimit;
  // Steps back while the first byte to be dropped is a UTF-8 continuation byte, so that the cut
  // falls in front of a whole character. The index is valid because the value is longer than the
  // limit here.
  if (isValidUtf8(value))
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
  return std::string(value.substr(0, end));
}

void requireStorableName(std::string_view name, const char* what) {
  // Reading trims names and splits the text at line breaks, so a name with outer blanks or a line
  // break could never be found again under the same spelling.
  const bool storable = !name.empty() && trim(name) == name &&
                        name.find_first_of("\r\n", 0) == std::string_view::npos &&
                        name.find('\0') == std::string_view::npos;
  if (!storable)
    throw std::invalid_argument(std::string("profile ") + what + " name cannot be stored: " + std::string(name));
}

void requireStorableKey(std::string_view key) {
  requireStorableName(key, "key");
  // An "=" would end the name early, a leading ";" would make the line a comment, and a leading
  // "[" could turn it into a section header.
  if (key.find('=') != std::string_view::npos || key.front() == ';' || key.front() == '[')
    throw std::invalid_argument("profile key name cannot be stored: " + std::string(key));
}

// A value as it must stand in the file to read back unchanged. Line breaks and
// NUL cannot stand in a one-line value and become blanks; a value that reading
// would trim or unquote is wrapped in one pair of double quotes.
std::string encodeValue(std::string_view value) {
  std::string encoded(value);
  std::replace_if(
      encoded.begin(), encoded.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
  // A value with a leading blank is stored in quotes. A value that already has quotes, "a", is
  // stored as ""a"", from which reading takes off one pair. An empty value needs none.
  const bool loses = !encoded.empty() && (isBlank(encoded.front()) || isBlank(encoded.back()) ||
                                          withoutOuterQuotes(encoded).size() != encoded.size());
  return loses ? "\"" + encoded + "\"" : encoded;
}

}  // namespace

// Accepts decimal, or hexadecimal after "$" or "0x", and gives nothing when a character does not
// fit or the number exceeds 32 bits. "$" may follow blanks and a sign, so "-$10" is -16, whereas
// "0x" counts only at the very start, so "-0x10" is refused.
std::optional<std::int32_t> parseProfileInteger(std::string_view text) {
  std::string_view s = text;
  bool hex = false;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    hex = true;
  }
  while (!hex && !s.empty() && s.front() == ' ') s.remove_prefix(1);
  bool negative = false;
  if (!hex && !s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (!hex && !s.empty() && s.front() == '$') {
    s.remove_prefix(1);
    hex = true;
  }
  if (s.empty()) return std::nullopt;

  std::uint64_t value = 0;
  // A negative decimal may reach one further than a positive one, which admits -2147483648.
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  for (char c : s) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    // The value was at most 0xFFFFFFFF before this step, so the product cannot overflow 64 bits
    // before the limit is checked.
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (value > limit) return std::nullopt;
  }
  // Hexadecimal covers all 32 bits, so "$FFFFFFFF" is -1 as in two's complement.
  auto bits = static_cast<std::uint32_t>(value);
  // Negating in unsigned arithmetic is defined for 0x80000000 too, where negating the signed value
  // would overflow.
  if (negative) bits = ~bits + 1u;
  return static_cast<std::int32_t>(bits);
}

ProfileSnapshot::ProfileSnapshot(std::string text) : text_(std::move(text)) {
  // Only section headers are indexed, found by their "[" so that the lines of
  // unrelated sections are never walked.
  const std::string_view all(text_);
  // Length of the byte-order mark, if there is one. Offsets count from the start of text_, mark
  // included.
  const std::size_t start = all.size() - skipBom(all).size();
  std::size_t pos = start;
  while (pos < all.size()) {
    const void* hit = std::memchr(all.data() + pos, '[', all.size() - pos);
    if (!hit) break;
    const std::size_t bracket = static_cast<std::size_t>(static_cast<const char*>(hit) - all.data());
    pos = bracket + 1;
    std::size_t lineStart = bracket;
    while (lineStart > start && isBlank(all[lineStart - 1])) --lineStart;
    // A "[" counts only when nothing but blanks stands before it on its line, so "a=[b]" and
    // ";[b]" open no section.
    if (lineStart > start && all[lineStart - 1] != '\r' && all[lineStart - 1] != '\n') continue;

    LineCursor cursor(all, lineStart);
    std::string_view line;
    std::size_t ignored = 0;
    cursor.next(line, ignored);
    // Continues behind the whole line, so a second "[" on it is not tested.
    pos = cursor.position();
    if (auto name = sectionName(trim(line))) {
      // A section's body ends where the next header line begins; the last one keeps the end of the
      // text set below.
      if (!sections_.empty()) sections_.back().bodyEnd = lineStart;
      sections_.push_back(Section{*name, cursor.position(), all.size()});
    }
  }
}

std::optional<std::string_view> ProfileSnapshot::find(std::string_view section, std::string_view key) const {
  // With several sections of the same name, the first alone is searched, even if the key stands in
  // a later one. withProfileValue changes the same one, so a written value is read back.
  const auto match = std::find_if(sections_.begin(), sections_.end(),
                                  [&](const Section& s) { return equalsIgnoringAsciiCase(s.name, section); });
  if (match == sections_.end()) return std::nullopt;
  // The text is cut at its end but not at its front, so that bodyBegin remains a valid offset in
  // it.
  LineCursor cursor(std::string_view(text_).substr(0, match->bodyEnd), match->bodyBegin);
  std::string_view line;
  std::size_t lineStart = 0;
  while (cursor.next(line, lineStart)) {
    if (auto entry = keyLine(trim(line)); entry && equalsIgnoringAsciiCase(entry->name, key))
      return withoutOuterQuotes(entry->value);
  }
  return std::nullopt;
}

std::string ProfileSnapshot::readString(std::string_view section, std::string_view key,
                                        std::string_view fallback) const {
  const auto value = find(section, key);
  // The fallback stands in for a missing key; a key with nothing after its "=" gives an empty
  // string.
  if (!value) return std::string(fallback);
  return cutToLimit(*value);
}

std::int32_t ProfileSnapshot::readInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
  const auto value = find(section, key);
  if (!value) return fallback;
  // A value that is empty or no valid number gives the fallback, just as a missing key does.
  return parseProfileInteger(cutToLimit(*value)).value_or(fallback);
}

bool ProfileSnapshot::readBool(std::string_view section, std::string_view key, bool fallback) const {
  // Any number but 0 is true. Words such as "true" are no numbers and give the fallback.
  return readInteger(section, key, fallback ? 1 : 0) != 0;
}

std::string withProfileValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value) {
  // Names are checked before any work, and std::invalid_argument is thrown for one that could not
  // be read back.
  requireStorableName(section, "section");
  requireStorableKey(key);

  const std::string_view body = skipBom(text);
  std::vector<std::string_view> lines;
  {
    LineCursor cursor(body);
    std::string_view line;
    std::size_t lineStart = 0;
    while (cursor.next(line, lineStart)) lines.push_back(line);
  }

  const std::string encoded = encodeValue(value);
  std::string replacement;
  // Moves behind the last line of the section that is not blank, so a new key joins the others and
  // blank lines before the next header stay there. For "[a]", "x=1", "", "[b]" the new key goes in
  // at index 2.
  std::size_t insertAt = lines.size();
  std::optional<std::size_t> replaceAt;
  bool sectionFound = false;

  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto name = sectionName(trim(lines[i]));
    if (!name || !equalsIgnoringAsciiCase(*name, section)) continue;
    sectionFound = true;
    insertAt = i + 1;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      const auto trimmed = trim(lines[j]);
      if (sectionName(trimmed)) break;
      if (auto entry = keyLine(trimmed); entry && equalsIgnoringAsciiCase(entry->name, key)) {
        replaceAt = j;
        // Keeps the spelling of the key that the file already has, as the match ignores case.
        replacement = std::string(entry->name) + "=" + encoded;
        break;
      }
      if (!trimmed.empty()) insertAt = j + 1;
    }
    break;
  }

  // Holds views into text, replacement, newEntry and header, so these must live until the result
  // has been put together.
  std::vector<std::string_view> out(lines.begin(), lines.end());
  const std::string newEntry = std::string(key) + "=" + encoded;
  const std::string header = "[" + std::string(section) + "]";
  if (replaceAt) {
    out[*replaceAt] = replacement;
  } else if (sectionFound) {
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(insertAt), newEntry);
  } else {
    // Sets a new section off with one blank line, unless the text is empty or already ends in one.
    if (!out.empty() && !trim(out.back()).empty()) out.emplace_back();
    out.push_back(header);
    out.push_back(newEntry);
  }

  std::string result(text.substr(0, text.size() - body.size()));
  // Each line is written with CRLF, whatever it ended with before. A text with LF ends therefore
  // comes back changed even when the value was already there.
  for (auto line : out) {
    result.append(line);
    result.append("\r\n");
  }
  return result;
}

ProfileFile::ProfileFile(std::filesystem::path path, ReplaceHook beforeReplace)
    : path_(std::move(path)), beforeReplace_(std::move(beforeReplace)) {}

ProfileSnapshot ProfileFile::read() const {
  std::string content;
  try {
    readWholeFile(path_, content);
  } catch (const std::system_error&) {
    content.clear();
  }
  return ProfileSnapshot::ofFileContent(std::move(content));
}

ProfileSnapshot ProfileSnapshot::ofFileContent(std::string content) {
  std::optional<FileText> text = decoded(std::move(content));
  return ProfileSnapshot(text ? std::move(text->text) : std::string());
}

std::string ProfileFile::readString(std::string_view section, std::string_view key, std::string_view fallback) const {
  // The file is loaded for this one value, so a change made by another process shows up at the
  // next call.
  return read().readString(section, key, fallback);
}

std::int32_t ProfileFile::readInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
  return read().readInteger(section, key, fallback);
}

bool ProfileFile::readBool(std::string_view section, std::string_view key, bool fallback) const {
  return read().readBool(section, key, fallback);
}

namespace {

// An advisory lock on the folder of a profile file, held around one
// read-change-replace so that a key another process writes at the same
// moment is not lost. The file itself cannot carry the lock: it is replaced.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    // If the folder cannot be opened, held() is false and the write is refused.
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Tries without blocking every 5 milliseconds, so that a holder that never lets go costs about
    // five seconds and not an endless wait. Errors other than a busy lock or an interrupted call
    // end the attempt at once.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~FolderLock() {
    // Closing the descriptor also releases the lock.
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The file's text as it is on disk, for a change. A file that cannot be read
// or decoded is never rewritten: that would lose its content.
FileText textToChange(const std::filesystem::path& path, const ProfileWriteError& failure) {
  std::string content;
  try {
    readWholeFile(path, content);
  } catch (const std::system_error&) {
    throw failure;
  }
  std::optional<FileText> current = decoded(std::move(content));
  if (!current) throw failure;
  return std::move(*current);
}

// `text` with one more value set, for a file read as `file`.
std::string withValue(const FileText& file, std::string_view text, const ProfileValue& v) {
  // A UTF-16 file is worked on as UTF-8: a value in the Windows code page
  // is decoded alone, or the whole text would be taken for that code page.
  const std::string value = file.utf16 ? toUtf8(v.value) : std::string(v.value);
  return withProfileValue(text, v.section, v.key, value);
}

void replaceText(const std::filesystem::path& path, const FileText& file, const std::string& text,
                 const ProfileFile::ReplaceHook& beforeReplace, const ProfileWriteError& failure) {
  try {
    replaceFileAtomically(path, encoded(text, file.utf16), beforeReplace);
  } catch (const std::exception&) {
    throw failure;
  }
}

}  // namespace

void ProfileFile::writeString(std::string_view section, std::string_view key, std::string_view value) const {
  const ProfileValue one{section, key, value};
  // A single value takes the same locked path as a group.
  writeGroup(std::span(&one, 1));
}

void ProfileFile::writeGroup(std::span<const ProfileValue> values) const {
  const ProfileWriteError failure(path_);
  const FolderLock lock(path_);
  if (!lock.held()) throw failure;
  FileText current = textToChange(path_, failure);
  for (const ProfileValue& v : values) {
    std::string updated = withValue(current, current.text, v);
    if (updated == current.text) continue;
    replaceText(path_, current, updated, beforeReplace_, failure);
    current.text = std::move(updated);
  }
}

void ProfileFile::writeAtOnce(std::span<const ProfileValue> values) const {
  const ProfileWriteError failure(path_);
  const FolderLock lock(path_);
  if (!lock.held()) throw failure;
  const FileText current = textToChange(path_, failure);
  std::string updated = current.text;
  for (const ProfileValue& v : values) updated = withValue(current, updated, v);
  if (updated != current.text) replaceText(path_, current, updated, beforeReplace_, failure);
}

void ProfileFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value) const {
  writeString(section, key, std::to_string(value));
}

void ProfileFile::writeBool(std::string_view section, std::string_view key, bool value) const {
  // Stored as a number because readBool goes through readInteger.
  writeString(section, key, value ? "1" : "0");
}

}  // namespace vantrell
