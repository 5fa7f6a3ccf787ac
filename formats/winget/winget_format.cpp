#include "formats/winget/winget_format.h"

#include <simdjson.h>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/base/text_codec.h"
#include "core/base/text_place.h"

namespace vantrell::wingetformat {
namespace {

// The length of the comment starting at text[at], or 0 when none starts there.
// A line comment ends at any line break, a bare CR too (files of old editors).
std::size_t commentLength(std::string_view text, std::size_t at) {
  if (text.substr(at, 2) == "//") return std::min(text.find_first_of("\r\n", at), text.size()) - at;
  if (text.substr(at, 2) == "/*") {
    const auto close = text.find("*/", at + 2);
    return close == std::string_view::npos ? text.size() - at : close + 2 - at;
  }
  return 0;
}

// Where the next character that is no blank and in no comment stands.
std::size_t nextSignificant(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    if (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')
      ++at;
    else if (const std::size_t comment = commentLength(text, at))
      at += comment;
    else
      break;
  }
  return at;
}

// A bare CR (files of old editors) as a line feed: the parser counts lines
// by line feeds alone, and the place of a mistake is to be the line shown.
void appendWithLineFeeds(std::string& out, std::string_view text, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i)
    out += text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n') ? '\n' : text[i];
}

// The text for the library's strict parser. Hand-edited lists often keep a
// comma before "]" or "}", also where the last entry was commented out; it is
// dropped (outside strings and comments). Every character keeps its place.
std::string parsableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < text.size())
        out += text[++i];
      else if (c == '"')
        inString = false;
      continue;
    }
    if (const std::size_t comment = commentLength(text, i)) {
      appendWithLineFeeds(out, text, i, comment);
      i += comment - 1;
      continue;
    }
    if (c == '"') inString = true;
    if (c == ',') {
      const std::size_t next = nextSignificant(text, i + 1);
      if (next < text.size() && (text[next] == ']' || text[next] == '}')) {
        out += ' ';  // keeps the columns of later errors
        continue;
      }
    }
    appendWithLineFeeds(out, text, i, 1);
  }
  return out;
}

// Never returns, so callers can use a pointer right after the check that rejects null.
[[noreturn]] void wrongShape(const std::string& what) {
  throw std::runtime_error("Not a winget package list: " + what + ".");
}

// Identifiers and source names go into a command line unquoted; anything
// beyond the characters they are made of is refused rather than escaped. One
// starting with a hyphen would be read by winget as an option of its own
// (`--id --override ...`).
bool isPlainName(std::string_view name) {
  if (name.empty() || name.front() == '-') return false;
  for (char c : name)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '-' ||
          c == '_' || c == '+'))
      return false;
  return true;
}

// What is wrong with a name isPlainName refuses, for its message.
std::string faultOf(std::string_view name, const char* kind) {
  if (name.empty()) return "is empty";
  if (name.front() == '-') return "starts with a hyphen, which winget would take for an option";
  return std::string("holds characters ") + kind + " cannot hold";
}

// The pointer leads into the given object and is valid only as long as that object lives
// unchanged.
const nlohmann::json* member(const nlohmann::json& object, const char* name) {
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// Starts with a blank because it is appended directly to the identifier.
constexpr std::string_view kInstallFlags = " --exact --silent --accept-package-agreements --accept-source-agreements";

// The plugin reserves kReadPadding bytes behind the text; the build stops here if simdjson needs
// more than that.
static_assert(kReadPadding >= simdjson::SIMDJSON_PADDING);

enum class Found { None, Once, Twice };

// Of a member named twice the reader behind the fast path takes the last,
// which the fast path leaves to it.
Found member(const simdjson::dom::object& object, std::string_view name, simdjson::dom::element& value) {
  // The value is left untouched for None and holds the first match for Twice, so callers use it
  // only after Once.
  Found found = Found::None;
  for (const simdjson::dom::key_value_pair field : object)
    if (field.key == name) {
      if (found == Found::Once) return Found::Twice;
      found = Found::Once;
      value = field.value;
    }
  return found;
}

// The rows of one source, or false when anything is not as an export writes it.
bool appendSource(const simdjson::dom::element& source, sdk::RowArray& rows) {
  simdjson::dom::object fields;
  // get() returns an error code, so a true condition here and below means that the type did not
  // match.
  if (source.get_object().get(fields)) return false;
  std::string_view sourceName;
  simdjson::dom::element value;
  switch (member(fields, "SourceDetails", value)) {
    case Found::Twice:
      return false;
    case Found::Once: {
      simdjson::dom::object details;
      if (value.get_object().get(details)) return false;
      const Found name = member(details, "Name", value);
      if (name == Found::Twice || (name == Found::Once && value.get_string().get(sourceName))) return false;
      if (!sourceName.empty() && !isPlainName(sourceName)) return false;
      break;
    }
    case Found::None:
      break;
  }
  // A source without "Packages" is valid and adds no rows; one whose "Packages" is no array is
  // left to the tolerant reader.
  const Found packagesFound = member(fields, "Packages", value);
  if (packagesFound == Found::None) return true;
  simdjson::dom::array packages;
  if (packagesFound == Found::Twice || value.get_array().get(packages)) return false;
  std::string description;
  std::string parameters;
  for (const simdjson::dom::element package : packages) {
    simdjson::dom::object packageFields;
    std::string_view identifier;
    if (package.get_object().get(packageFields) || member(packageFields, "PackageIdentifier", value) != Found::Once ||
        value.get_string().get(identifier) || !isPlainName(identifier))
      return false;
    description.assign("Installing ").append(identifier);
    // Identifier "Demo.App" from source "winget" gives "install --id Demo.App", then the flags,
    // then " --source winget". Without a source name the last part is left out.
    parameters.assign("install --id ").append(identifier).append(kInstallFlags);
    if (!sourceName.empty()) parameters.append(" --source ").append(sourceName);
    rows.append(description, "winget", parameters);
  }
  return true;
}

// A list as winget writes it, through the fast parser; nothing for anything
// else, which the tolerant reader then takes or explains.
std::optional<sdk::LoadedDocument> readWellFormed(const std::string& text) {
  // The parser owns the memory behind the elements and string views taken from it, so it has to
  // outlive the loop that fills the rows.
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  simdjson::dom::object fields;
  if (parser.parse(text).get(root) || root.get_object().get(fields)) return std::nullopt;
  simdjson::dom::element value;
  simdjson::dom::array sources;
  if (member(fields, "Sources", value) != Found::Once || value.get_array().get(sources)) return std::nullopt;
  // Rows of earlier sources may already be in here when a later one fails; they are dropped with
  // this local, so the tolerant reader starts from nothing.
  sdk::LoadedDocument document;
  for (const simdjson::dom::element source : sources)
    if (!appendSource(source, document.rows)) return std::nullopt;
  return document;
}

// A list saved as "Unicode" (PowerShell's redirection, Notepad) is UTF-16 with
// a byte-order mark; it is read as the same list in UTF-8.
std::string fromUtf16(std::string_view text, bool bigEndian) {
  std::optional<std::string> utf8 = utf16ToUtf8(text.substr(2), bigEndian);
  if (!utf8) wrongShape("its UTF-16 is broken (an odd number of bytes, or half of a surrogate pair)");
  utf8->reserve(utf8->size() + kReadPadding);
  return std::move(*utf8);
}

}  // namespace

sdk::LoadedDocument read(const std::string& text) {
  const bool bigEndian = text.starts_with("\xFE\xFF");
  if (bigEndian || text.starts_with("\xFF\xFE")) return read(fromUtf16(text, bigEndian));
  if (std::optional<sdk::LoadedDocument> document = readWellFormed(text)) return std::move(*document);
  const sdk::Document document = readTolerantly(text);
  sdk::LoadedDocument loaded;
  for (const sdk::Row& row : document.rows) loaded.rows.append(row.description, row.programFile, row.parameters);
  return loaded;
}

sdk::Document readTolerantly(std::string_view original) {
  const std::string text = parsableText(original);
  // The parser would take a zero byte for the end of the text and read only
  // what stands before it.
  if (const auto zero = text.find('\0'); zero != std::string::npos)
    wrongShape("a zero byte, which JSON cannot hold, stands at " + lineAndColumn(text, zero));
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text, nullptr, true, true);
  } catch (const nlohmann::json::exception& error) {  // a syntax error, or a number too large for any type
    std::string message = error.what();
    const auto tag = message.find("] ");
    throw std::runtime_error("Not a winget package list: " +
                             (tag == std::string::npos ? message : message.substr(tag + 2)));
  }
  if (!json.is_object()) wrongShape("the file holds no object");
  const nlohmann::json* sources = member(json, "Sources");
  if (!sources || !sources->is_array()) wrongShape("there is no \"Sources\" list");

  sdk::Document document;
  for (std::size_t s = 0; s < sources->size(); ++s) {
    const nlohmann::json& source = (*sources)[s];
    const std::string where = "source " + std::to_string(s + 1);
    if (!source.is_object()) wrongShape(where + " is no object");
    std::string sourceName;
    if (const nlohmann::json* details = member(source, "SourceDetails")) {
      if (!details->is_object()) wrongShape("the \"SourceDetails\" of " + where + " are no object");
      if (const nlohmann::json* name = member(*details, "Name")) {
        if (!name->is_string()) wrongShape("the \"Name\" of " + where + " is no text");
        sourceName = name->get<std::string>();
        if (!sourceName.empty() && !isPlainName(sourceName))
          wrongShape("the source name \"" + sourceName + "\" " + faultOf(sourceName, "a source name"));
      }
    }
    const nlohmann::json* packages = member(source, "Packages");
    if (!packages) continue;
    if (!packages->is_array()) wrongShape("the \"Packages\" of " + where + " are no list");
    for (std::size_t p = 0; p < packages->size(); ++p) {
      const nlohmann::json& package = (*packages)[p];
      const std::string which = "package " + std::to_string(p + 1) + " of " + where;
      if (!package.is_object()) wrongShape(which + " is no object");
      const nlohmann::json* id = member(package, "PackageIdentifier");
      if (!id || !id->is_string()) wrongShape(which + " has no \"PackageIdentifier\" text");
      const std::string identifier = id->get<std::string>();
      if (!isPlainName(identifier))
        wrongShape("the identifier \"" + identifier + "\" of " + which + " " + faultOf(identifier, "an identifier"));
      std::string parameters = "install --id " + identifier + std::string(kInstallFlags);
      if (!sourceName.empty()) parameters += " --source " + sourceName;
      document.rows.push_back(sdk::Row{"Installing " + identifier, "winget", std::move(parameters)});
    }
  }
  return document;
}

}  // namespace vantrell::wingetformat
