/*
 * Reads connection strings into a file and an access mode, and builds such a string for a given
 * file. The parser moves one index through the text: it finds the key before the "=", then
 * readValue takes the value and leaves the index on the ";" that ends it. When a key is repeated,
 * the last value wins. The builder quotes exactly those file names that readValue would otherwise
 * cut, trim or unquote.
 */
#include "core/database/connection_string.h"

#include <optional>
#include <stdexcept>

#include "core/base/ascii_case.h"

namespace vantrell {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";

// The result is a view into the same text, so it lives no longer than that text does.
std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Reads one value starting at `at` (after "="); leaves `at` on the ";" that
// ends it or at the end of the text.
std::string readValue(std::string_view text, std::size_t& at) {
  while (at < text.size() && kBlanks.find(text[at]) != std::string_view::npos) ++at;
  // A quote counts only as the first character of a value: a"b unquoted is kept as it stands.
  if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
    const char quote = text[at++];
    std::string value;
    for (;;) {
      if (at >= text.size()) throw std::invalid_argument("connection string: a quoted value is not closed");
      if (text[at] == quote) {
        // Two quotes in a row stand for one, so "a""b" reads as a"b; a single one ends the value.
        if (at + 1 < text.size() && text[at + 1] == quote) {
          value += quote;
          at += 2;
          continue;
        }
        ++at;
        break;
      }
      value += text[at++];
    }
    while (at < text.size() && text[at] != ';') {
      if (kBlanks.find(text[at]) == std::string_view::npos)
        throw std::invalid_argument("connection string: text follows a quoted value");
      ++at;
    }
    return value;
  }
  // With no ";" left, find gives npos, the largest size, and the minimum turns that into the end
  // of the text.
  const std::size_t end = std::min(text.find(';', at), text.size());
  std::string value(trimmed(text.substr(at, end - at)));
  at = end;
  return value;
}

// "Read|Write" gives ReadWrite, as does a list with only "Share" words or none at all; just "Read"
// without a writing word gives Read.
AccessMode parseMode(std::string_view mode) {
  bool read = false;
  bool write = false;
  while (!mode.empty()) {
    const std::size_t bar = std::min(mode.find('|'), mode.size());
    const std::string_view word = trimmed(mode.substr(0, bar));
    // The last word has no bar after it, so the step is capped: remove_prefix must not go past the
    // end.
    mode.remove_prefix(std::min(bar + 1, mode.size()));
    if (equalsIgnoringAsciiCase(word, "Read"))
      read = true;
    else if (equalsIgnoringAsciiCase(word, "Write") || equalsIgnoringAsciiCase(word, "ReadWrite"))
      write = true;
    else if (!startsWithIgnoringAsciiCase(word, "Share ") && !word.empty())
      throw std::invalid_argument("connection string: unknown Mode \"" + std::string(word) + "\"");
  }
  return read && !write ? AccessMode::Read : AccessMode::ReadWrite;
}

bool needsQuotes(std::string_view value) {
  return value.find_first_of(";\"'") != std::string_view::npos || trimmed(value) != value;
}

}  // namespace

ConnectionString parseConnectionString(std::string_view text) {
  ConnectionString result;
  std::optional<std::string> dataSource;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t equals = text.find('=', at);
    const std::size_t semicolon = std::min(text.find(';', at), text.size());
    // The piece has no "=" of its own. Blank pieces, as in ";;" or after a final ";", are skipped.
    if (equals == std::string_view::npos || equals > semicolon) {
      if (!trimmed(text.substr(at, semicolon - at)).empty())
        throw std::invalid_argument("connection string: \"" + std::string(trimmed(text.substr(at, semicolon - at))) +
                                    "\" is not a Key=Value pair");
      at = semicolon + 1;
      continue;
    }
    const std::string_view key = trimmed(text.substr(at, equals - at));
    at = equals + 1;
    std::string value = readValue(text, at);
    // Steps over the ";". At the end of the text this leaves the index one past the size, which
    // ends the loop.
    ++at;
    if (equalsIgnoringAsciiCase(key, "Data Source"))
      dataSource = std::move(value);
    else if (equalsIgnoringAsciiCase(key, "Mode"))
      result.mode = parseMode(value);
  }
  if (!dataSource || dataSource->empty())
    throw std::invalid_argument("connection string: it names no database file (Data Source)");
  result.dataSource = *dataSource;
  return result;
}

std::string programDatabaseConnectionString(const std::filesystem::path& file, AccessMode mode) {
  std::string source = file.string();
  if (needsQuotes(source)) {
    std::string quoted = "\"";
    // Only double quotes are doubled because the wrapping is in double quotes: a";b becomes
    // "a"";b".
    for (char c : source) {
      quoted += c;
      if (c == '"') quoted += '"';
    }
    source = quoted + "\"";
  }
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + source +
         ";Mode=" + (mode == AccessMode::Read ? "Read" : "ReadWrite") + ";Persist Security Info=False";
}

}  // namespace vantrell
