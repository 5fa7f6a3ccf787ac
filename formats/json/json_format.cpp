/*
 * Converts a document to JSON text and back. Writing appends the text piece by piece to one
 * string. Reading first tries readWellFormed, which answers any departure from the expected shape
 * with nothing; read() then starts over with readReportingPositions, where the parser's events
 * drive DocumentBuilder and a refusal is thrown with its line and column. Both readers go by the
 * same name tables and keep a bit for each name seen, so a missing or repeated name is refused on
 * either path. A change to the accepted shape has to be made in both readers.
 */
#include "formats/json/json_format.h"

#include <simdjson.h>
#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "core/base/json_text.h"
#include "core/base/text_place.h"

namespace vantrell::jsonformat {

// Laid out exactly as the library's dump with an indent of 2, row by row.
std::string write(const sdk::DocumentView& document) {
  // Only an estimate for the reserve below: the constants allow for names, punctuation and
  // indents, and a text that grows through escaping just makes the string grow.
  std::size_t size = 128 + document.title.size() + document.programPath.size();
  for (const sdk::RowView& row : document.rows)
    size += 100 + row.description.size() + row.programFile.size() + row.parameters.size();
  std::string out;
  out.reserve(size);
  out += "{\n  \"title\": ";
  appendJsonString(out, document.title);
  out += ",\n  \"programPath\": ";
  appendJsonString(out, document.programPath);
  out.append(",\n  \"cmdow\": ").append(document.cmdow ? "true" : "false");
  // The increment goes out as a quoted text, so 10 is written as "10"; both readers take the
  // quoted and the bare form.
  out.append(",\n  \"increment\": \"").append(std::to_string(document.increment)).append("\",\n  \"rows\": [");
  for (std::size_t i = 0; i < document.rows.size(); ++i) {
    const sdk::RowView& row = document.rows[i];
    // The comma goes before each row but the first, so none is left after the last one, where JSON
    // forbids it.
    out += i == 0 ? "\n" : ",\n";
    appendJsonRow(out, row.description, row.programFile, row.parameters);
  }
  // An empty list closes on its own line as [], which is how the library's dump prints an empty
  // array.
  out += document.rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

namespace {

// The header gives callers its own constant without including simdjson. Should the library come to
// need more padding, the build stops here instead of the promise in the header turning false.
static_assert(kReadPadding >= simdjson::SIMDJSON_PADDING);

// The order is relied on elsewhere: DocumentBuilder casts an index into this table to its Key, and
// readWellFormed switches on the bare index. A name added or moved here has to be added or moved
// there too.
constexpr const char* kNames[] = {"title", "programPath", "cmdow", "increment", "rows"};
// The same order as kRowFields, and as the three arguments appendRow hands to rows.append.
constexpr const char* kRowNames[] = {"description", "programFile", "parameters"};
// One bit for each name: five names give 31, and the three of a row give 7.
constexpr unsigned kEveryName = (1u << std::size(kNames)) - 1;
constexpr unsigned kEveryRowName = (1u << std::size(kRowNames)) - 1;

// N is deduced from the table, so the search covers a table of any length. Names must match
// exactly, case included; -1 means no match and has to be ruled out before the result is used as a
// shift or an index.
template <std::size_t N>
int indexOf(std::string_view name, const char* const (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (name == names[i]) return static_cast<int>(i);
  return -1;
}

// The increment written as its text.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text has to be used up: "12x" stops at the x and is refused, and so are " 12" and
  // "+12", since from_chars skips no blanks and takes no plus sign. "-5" and "007" are taken.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// A text that is a whole number too large for 64 bits, which the range check
// never sees.
bool beyond64Bits(std::string_view text) {
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // On overflow from_chars still moves its end past all the digits, so 99999999999999999999 counts
  // as too large, while the same digits followed by a letter do not.
  return error == std::errc::result_out_of_range && end == text.data() + text.size();
}

// Any increment the document holds is written, so any is read back; the
// batch files refuse one below 1 when they are saved.
bool isIncrement(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}
constexpr const char* kIncrementRange = ", outside -2147483648 to 2147483647";

// The error of a text that is no document, naming where in it the fault lies.
[[noreturn]] void failAt(std::string_view text, std::size_t offset, const std::string& what) {
  throw std::runtime_error("Not a Vantrell document: " + what + " (" + lineAndColumn(text, offset) + ")");
}

// Walks the text for the parser and remembers how far it has read, so that
// errors found while building the document can name a line and column.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // The parser copies its iterators, so the position is kept in a variable of the caller's that
  // every copy points to; a count inside the iterator would be lost with the copy.
  CountingIterator(const char* at, const char** reached) : at_(at), reached_(reached) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    *reached_ = ++at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_;
  const char** reached_;
};

// Builds the document straight from the parser's events, checking the shape as it goes.
class DocumentBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  // The text and the position must belong to the same buffer and outlive the builder, because
  // fail() subtracts one from the other.
  DocumentBuilder(std::string_view text, const char** reached) : text_(text), reached_(reached) {}

  sdk::Document take() { return std::move(document_); }

  bool null() override { return wrongType("null"); }
  bool boolean(bool value) override {
    if (level_ != Level::InRoot || key_ != Key::Cmdow) return wrongType("a true or false");
    document_.cmdow = value;
    return true;
  }
  // The library reports whole numbers with a minus sign here and those without one to
  // number_unsigned: -5 arrives here, 5 there.
  bool number_integer(number_integer_t value) override {
    const Lookahead number(lookahead_);
    if (level_ == Level::InRoot && key_ == Key::Increment) return setIncrement(value);
    return wrongType("a number");
  }
  bool number_unsigned(number_unsigned_t value) override {
    const Lookahead number(lookahead_);
    if (level_ != Level::InRoot || key_ != Key::Increment) return wrongType("a number");
    // Compared while still unsigned: 18446744073709551615 cast to a signed 64-bit number would
    // become -1 and pass as a valid increment.
    if (value > static_cast<number_unsigned_t>(std::numeric_limits<std::int32_t>::max()))
      fail("\"increment\" is " + std::to_string(value) + kIncrementRange);
    return setIncrement(static_cast<std::int64_t>(value));
  }
  // A whole number beyond 64 bits comes as one with a fraction.
  bool number_float(number_float_t, const string_t& written) override {
    const Lookahead number(lookahead_);
    // Judged by the number as written, not by its value: 1e3 is refused for its exponent, while
    // 99999999999999999999 gets the message about the range.
    const bool whole = written.find_first_of(".eE") == std::string::npos;
    if (whole && level_ == Level::InRoot && key_ == Key::Increment)
      fail("\"increment\" is " + written + kIncrementRange);
    return wrongType(whole ? "a number" : "a number with a fraction or an exponent");
  }
  bool binary(binary_t&) override { return wrongType("binary data"); }

  bool string(string_t& value) override {
    if (level_ == Level::InRow) {
      // start_object has already appended this row, and key() has set rowKey_ to the field the
      // text belongs to.
      document_.rows.back().*kRowFields[rowKey_] = std::move(value);
      return true;
    }
    if (level_ != Level::InRoot) return wrongType("a text");
    switch (key_) {
      case Key::Title:
        document_.title = std::move(value);
        return true;
      case Key::ProgramPath:
        document_.programPath = std::move(value);
        return true;
      case Key::Increment: {
        const std::optional<std::int64_t> number = wholeNumber(value);
        // Three errors are kept apart: digits beyond 64 bits fail here, "12x" fails on the next
        // line, and "3000000000", which fits 64 bits but not 32, fails in setIncrement.
        if (!number && beyond64Bits(value)) fail("\"increment\" is " + value + kIncrementRange);
        if (!number) fail("\"increment\" holds \"" + value + "\", which is no whole number");
        return setIncrement(*number);
      }
      default:
        return wrongType("a text");
    }
  }

  bool start_object(std::size_t) override {
    if (level_ == Level::Outside) {
      level_ = Level::InRoot;
      return true;
    }
    if (level_ == Level::InRows) {
      level_ = Level::InRow;
      rowSeen_ = 0;
      // Appended at the opening brace, so that rows.size() is the number, counted from 1, of the
      // row being read; the error messages use it as such.
      document_.rows.emplace_back();
      return true;
    }
    return wrongType("an object");
  }
  bool key(string_t& name) override {
    if (level_ == Level::InRoot) {
      const int found = indexOf(name, kNames);
      if (found < 0) fail("unknown key \"" + name + "\"");
      key_ = static_cast<Key>(found);
      if (seen_ & bit(key_)) fail("\"" + name + "\" appears twice");
      seen_ |= bit(key_);
      return true;
    }
    // start_object accepts only the root and the rows, so a key outside the root's own level
    // belongs to a row.
    const int found = indexOf(name, kRowNames);
    if (found < 0) fail("unknown key \"" + name + "\" in row " + std::to_string(document_.rows.size()));
    rowKey_ = found;
    if (rowSeen_ & (1u << found))
      fail("\"" + name + "\" appears twice in row " + std::to_string(document_.rows.size()));
    rowSeen_ |= 1u << found;
    return true;
  }
  bool end_object() override {
    if (level_ == Level::InRow) {
      for (int i = 0; i < 3; ++i)
        if (!(rowSeen_ & (1u << i)))
          fail(std::string("row ") + std::to_string(document_.rows.size()) + " has no \"" + kRowNames[i] + "\"");
      level_ = Level::InRows;
    } else {
      // Placed at the document's closing brace, as a row's missing field is at the row's.
      for (const Key key : {Key::Title, Key::ProgramPath, Key::Cmdow, Key::Increment, Key::Rows})
        if (!(seen_ & bit(key))) fail(std::string("the document has no \"") + kNames[static_cast<int>(key)] + "\"");
      level_ = Level::Done;
    }
    return true;
  }
  bool start_array(std::size_t) override {
    if (level_ != Level::InRoot || key_ != Key::Rows) return wrongType("a list");
    level_ = Level::InRows;
    return true;
  }
  bool end_array() override {
    // The list under "rows" is the only one start_array lets in, so its end leads back to the
    // root.
    level_ = Level::InRoot;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    // The library's message already names the line and column.
    std::string message = error.what();
    // The library puts a bracketed tag such as [json.exception.parse_error.101] before its
    // message; what follows the first "] " is kept, or the whole message when there is no tag.
    const auto tag = message.find("] ");
    throw std::runtime_error("Not a Vantrell document: " +
                             (tag == std::string::npos ? message : message.substr(tag + 2)));
  }

 private:
  // A document goes from Outside to InRoot, into InRows at its list, to InRow and back for each
  // row, back to InRoot, and to Done at the last brace.
  enum class Level { Outside, InRoot, InRows, InRow, Done };
  enum class Key { Title, ProgramPath, Cmdow, Increment, Rows };
  static constexpr std::string sdk::Row::*kRowFields[] = {&sdk::Row::description, &sdk::Row::programFile,
                                                          &sdk::Row::parameters};

  static unsigned bit(Key key) { return 1u << static_cast<int>(key); }

  // The parser has read one character past a number when it reports it; an
  // error in a number is placed right after it, on the number's own line.
  class Lookahead {
   public:
    explicit Lookahead(std::size_t& characters) : characters_(characters) { characters_ = 1; }
    ~Lookahead() { characters_ = 0; }
    Lookahead(const Lookahead&) = delete;
    Lookahead& operator=(const Lookahead&) = delete;

   private:
    std::size_t& characters_;
  };

  bool setIncrement(std::int64_t value) {
    if (!isIncrement(value)) fail("\"increment\" is " + std::to_string(value) + kIncrementRange);
    document_.increment = static_cast<std::int32_t>(value);
    return true;
  }

  // Throws through fail() and never returns; the bool result only lets the event handlers write it
  // as their return statement.
  bool wrongType(const std::string& found) {
    std::string where = "the document";
    if (level_ == Level::InRoot) where = std::string("\"") + kNames[static_cast<int>(key_)] + "\"";
    if (level_ == Level::InRows) where = "\"rows\"";
    if (level_ == Level::InRow)
      where = std::string("\"") + kRowNames[rowKey_] + "\" of row " + std::to_string(document_.rows.size());
    fail(where + " holds " + found + ", which is not allowed there");
    return false;
  }

  [[noreturn]] void fail(const std::string& what) const {
    // The subtraction cannot go below zero: lookahead_ is 1 only while a number is being handled,
    // and by then at least one character has been read.
    failAt(text_, static_cast<std::size_t>(*reached_ - text_.data()) - lookahead_, what);
  }

  std::string_view text_;
  const char** reached_;
  sdk::Document document_;
  Level level_ = Level::Outside;
  Key key_ = Key::Title;
  unsigned seen_ = 0;
  int rowKey_ = 0;
  unsigned rowSeen_ = 0;
  std::size_t lookahead_ = 0;
};

bool appendRow(const simdjson::dom::element& row, sdk::RowArray& rows) {
  simdjson::dom::object fields;
  if (row.get_object().get(fields)) return false;
  // These views point into the parser's memory and hold only while the parser in readWellFormed
  // lives.
  std::string_view texts[std::size(kRowNames)];
  unsigned seen = 0;
  for (const simdjson::dom::key_value_pair field : fields) {
    const int index = indexOf(field.key, kRowNames);
    // The order of the tests matters: a negative index must not reach the shift, and a repeated
    // field is refused before it can overwrite the first one's text. The library's get returns an
    // error code, so true means failure.
    if (index < 0 || (seen & (1u << index)) || field.value.get_string().get(texts[index])) return false;
    seen |= 1u << index;
  }
  if (seen != kEveryRowName) return false;
  rows.append(texts[0], texts[1], texts[2]);
  return true;
}

std::optional<std::int32_t> incrementOf(const simdjson::dom::element& value) {
  std::int64_t number = -1;
  std::string_view text;
  // A quoted number is tried first, then a bare one. Whatever fits neither, such as 1.5 or a
  // number beyond 64 bits, gives nothing and leaves the error message to the other reader.
  if (!value.get_string().get(text)) {
    const std::optional<std::int64_t> written = wholeNumber(text);
    if (!written) return std::nullopt;
    number = *written;
  } else if (value.get_int64().get(number)) {
    return std::nullopt;
  }
  if (!isIncrement(number)) return std::nullopt;
  return static_cast<std::int32_t>(number);
}

// A document in exactly the expected shape, through the fast parser; nothing
// for anything else, which the reader that names positions then explains.
std::optional<sdk::LoadedDocument> readWellFormed(const std::string& text) {
  simdjson::dom::parser parser;
  simdjson::dom::object root;
  if (parser.parse(text).get(root)) return std::nullopt;
  sdk::LoadedDocument document;
  unsigned seen = 0;
  for (const simdjson::dom::key_value_pair field : root) {
    const int index = indexOf(field.key, kNames);
    if (index < 0 || (seen & (1u << index))) return std::nullopt;
    seen |= 1u << index;
    std::string_view value;
    switch (index) {
      case 0:
      case 1:
        if (field.value.get_string().get(value)) return std::nullopt;
        (index == 0 ? document.title : document.programPath) = value;
        break;
      case 2:
        if (field.value.get_bool().get(document.cmdow)) return std::nullopt;
        break;
      case 3: {
        const std::optional<std::int32_t> increment = incrementOf(field.value);
        if (!increment) return std::nullopt;
        document.increment = *increment;
        break;
      }
      // Index 4, "rows", is all that is left here. A bad row gives up the whole attempt along with
      // the rows already appended, since the other reader starts again from the first character.
      default: {
        simdjson::dom::array rows;
        if (field.value.get_array().get(rows)) return std::nullopt;
        for (const simdjson::dom::element row : rows)
          if (!appendRow(row, document.rows)) return std::nullopt;
      }
    }
  }
  if (seen != kEveryName) return std::nullopt;
  return document;
}

}  // namespace

// Both parsers take a zero byte for the end of the text and would read what
// stands before it as the whole file.
void requireNoZeroByte(std::string_view text) {
  if (const auto zero = text.find('\0'); zero != std::string_view::npos)
    failAt(text, zero, "a zero byte, which JSON cannot hold");
}

sdk::Document readReportingPositions(std::string_view text) {
  requireNoZeroByte(text);
  const char* reached = text.data();
  DocumentBuilder builder(text, &reached);
  // The result needs no look: the builder's handlers return true or throw, and parse_error throws
  // as well, so coming back from this call means the document is complete.
  nlohmann::json::sax_parse(CountingIterator(text.data(), &reached),
                            CountingIterator(text.data() + text.size(), &reached), &builder);
  return builder.take();
}

sdk::LoadedDocument read(const std::string& text) {
  // Needed before the fast parser sees the text; readReportingPositions repeats the check for
  // callers that go to it directly.
  requireNoZeroByte(text);
  if (std::optional<sdk::LoadedDocument> document = readWellFormed(text)) return std::move(*document);
  // Throws the error with its position; a document only the strict reader takes is handed over as it read it.
  const sdk::Document document = readReportingPositions(text);
  sdk::LoadedDocument loaded;
  for (const sdk::Row& row : document.rows) loaded.rows.append(row.description, row.programFile, row.parameters);
  loaded.programPath = document.programPath;
  loaded.title = document.title;
  loaded.cmdow = document.cmdow;
  loaded.increment = document.increment;
  return loaded;
}

}  // namespace vantrell::jsonformat
