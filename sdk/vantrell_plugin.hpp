// C++ side of the plug-in contract: plain values instead of blocks, and
// export wrappers that keep every C++ exception inside the plug-in. An error
// is handed to the editor through the LastError export instead.
//
//   VANTRELL_IMPORT_PLUGIN("My format (*.my)|*.my", loadMyFormat)
//       vantrell::sdk::Document loadMyFormat(const std::string& fileName);
//   VANTRELL_EXPORT_PLUGIN("My format (*.my)|*.my", saveMyFormat)
//       void saveMyFormat(const std::string& fileName, const vantrell::sdk::Document& document);
//
// For long lists, the same without copying every text twice: Save sees the
// rows as views into the editor's blocks, Load makes its rows straight into
// the row array it hands back.
//   VANTRELL_IMPORT_PLUGIN_ROWS("My format (*.my)|*.my", loadMyFormat)
//       vantrell::sdk::LoadedDocument loadMyFormat(const std::string& fileName);
//   VANTRELL_EXPORT_PLUGIN_VIEWS("My format (*.my)|*.my", saveMyFormat)
//       void saveMyFormat(const std::string& fileName, const vantrell::sdk::DocumentView& document);
#ifndef VANTRELL_PLUGIN_HPP
#define VANTRELL_PLUGIN_HPP

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vantrell_plugin.h"

namespace vantrell::sdk {

// Owns its three texts, so a row stays usable after the editor's blocks are gone. The defaulted
// comparison is exact: rows are equal only when all three texts match byte for byte.
struct Row {
  std::string description;
  std::string programFile;
  std::string parameters;
  bool operator==(const Row&) const = default;
};

// The owning form of a document, with no pointer into the editor's memory. Comparison goes through
// the rows in order, then the other fields, so the same rows in another order are a different
// document.
struct Document {
  std::vector<Row> rows;
  std::string programPath;
  std::string title;
  bool cmdow = false;
  std::int32_t increment = 0;
  bool operator==(const Document&) const = default;
};

// Copies by the stored length instead of looking for a terminator, so a zero byte inside the text
// survives.
inline std::string toString(VtText text) {
  const std::int32_t length = vt_text_length(text);
  // This must come before the cast: as a size_t, a length of -1 would turn into the largest
  // possible size.
  if (length < 0) throw std::runtime_error("a text with a negative length crossed the plug-in boundary");
  return std::string(vt_text_data(text), static_cast<std::size_t>(length));
}

// A new text block; the caller owns its reference.
inline VtText makeText(std::string_view text) {
  // The length travels as a signed 32-bit number, so 0x7FFFFFFF bytes is the most it can hold; a
  // longer text would be cut or turn negative in the cast.
  if (text.size() > 0x7FFFFFFF) throw std::length_error("a text longer than 2 GiB cannot cross the plug-in boundary");
  VtText made = vt_text_new(text.data(), static_cast<std::int32_t>(text.size()));
  // Null counts as a failed allocation only when there was something to store; for an empty text
  // it is an accepted result and goes back to the caller as it is.
  if (!made && !text.empty()) throw std::bad_alloc();
  return made;
}

// A new row array; the caller owns its reference. Rows handed over by value
// lose their texts as they are copied, so that a long list is not held twice.
inline TKolommen makeRows(std::vector<Row>&& rows) {
  if (rows.size() > 0x7FFFFFF) throw std::length_error("too many rows to cross the plug-in boundary");
  TKolommen made = vt_rows_new(static_cast<std::int32_t>(rows.size()));
  if (!made && !rows.empty()) throw std::bad_alloc();
  try {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Plain assignment hands the new reference to the slot without letting go of what was there.
      // That suits only a freshly made array; a slot already in use needs vt_text_store, as in
      // RowArray::setText.
      made[i][VT_DESCRIPTION] = makeText(rows[i].description);
      made[i][VT_PROGRAM_FILE] = makeText(rows[i].programFile);
      made[i][VT_PARAMETERS] = makeText(rows[i].parameters);
      rows[i] = Row{};
    }
  } catch (...) {
    // makeText can throw halfway through the list. The array made so far is still owned here, so
    // it is given back before the exception goes on.
    vt_rows_release(&made);
    throw;
  }
  // Swapping with an empty temporary frees the vector's own buffer as well; clear() would keep its
  // capacity.
  std::vector<Row>().swap(rows);
  return made;
}

// The overload for rows the caller still needs: it leaves them untouched, at the price of holding
// the texts twice.
inline TKolommen makeRows(const std::vector<Row>& rows) {
  if (rows.size() > 0x7FFFFFF) throw std::length_error("too many rows to cross the plug-in boundary");
  TKolommen made = vt_rows_new(static_cast<std::int32_t>(rows.size()));
  if (!made && !rows.empty()) throw std::bad_alloc();
  try {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      made[i][VT_DESCRIPTION] = makeText(rows[i].description);
      made[i][VT_PROGRAM_FILE] = makeText(rows[i].programFile);
      made[i][VT_PARAMETERS] = makeText(rows[i].parameters);
    }
  } catch (...) {
    vt_rows_release(&made);
    throw;
  }
  return made;
}

// Copies the array into owning rows and leaves the caller's reference to it alone. A negative
// count is refused before it can reach reserve as a huge unsigned number.
inline std::vector<Row> toRows(TKolommen rows) {
  const std::int32_t count = vt_rows_count(rows);
  if (count < 0) throw std::runtime_error("a row array with a negative count crossed the plug-in boundary");
  std::vector<Row> out;
  out.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i)
    out.push_back(
        Row{toString(rows[i][VT_DESCRIPTION]), toString(rows[i][VT_PROGRAM_FILE]), toString(rows[i][VT_PARAMETERS])});
  return out;
}

// A row as views into the texts Save received; valid during the call.
struct RowView {
  std::string_view description;
  std::string_view programFile;
  std::string_view parameters;
};

// Owns only the vector of rows; every text is borrowed. A save function that wants to keep a text
// after it returns must copy it into a std::string.
struct DocumentView {
  std::vector<RowView> rows;
  std::string_view programPath;
  std::string_view title;
  bool cmdow = false;
  std::int32_t increment = 0;
};

// The counterpart of toString without the copy: the view points into the block itself, so the
// block must outlive it.
inline std::string_view toView(VtText text) {
  const std::int32_t length = vt_text_length(text);
  if (length < 0) throw std::runtime_error("a text with a negative length crossed the plug-in boundary");
  return {vt_text_data(text), static_cast<std::size_t>(length)};
}

// Allocates one vector of views, whatever the length of the texts. The views point at the text
// blocks and not at the vector, so moving the vector leaves them valid.
inline std::vector<RowView> toRowViews(TKolommen rows) {
  const std::int32_t count = vt_rows_count(rows);
  if (count < 0) throw std::runtime_error("a row array with a negative count crossed the plug-in boundary");
  std::vector<RowView> out;
  out.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i)
    out.push_back(
        RowView{toView(rows[i][VT_DESCRIPTION]), toView(rows[i][VT_PROGRAM_FILE]), toView(rows[i][VT_PARAMETERS])});
  return out;
}

// Lets a function written for views be called with an owning document. The views point into that
// document, so it must outlive the result and stay unchanged; do not pass a temporary.
inline DocumentView viewOf(const Document& document) {
  DocumentView view{{}, document.programPath, document.title, document.cmdow, document.increment};
  view.rows.reserve(document.rows.size());
  for (const Row& row : document.rows) view.rows.push_back(RowView{row.description, row.programFile, row.parameters});
  return view;
}

// Rows made one by one straight into a row array, which grows as rows come.
class RowArray {
 public:
  RowArray() = default;
  // Exactly one object may own the reference, so the source is left null and empty. Declaring the
  // move operations also rules out copying.
  RowArray(RowArray&& other) noexcept : rows_(other.rows_), size_(other.size_) {
    other.rows_ = nullptr;
    other.size_ = 0;
  }
  RowArray& operator=(RowArray&& other) noexcept {
    // Without this test, moving an object to itself would release the very rows it is about to
    // keep.
    if (this != &other) {
      vt_rows_release(&rows_);
      rows_ = other.rows_;
      size_ = other.size_;
      other.rows_ = nullptr;
      other.size_ = 0;
    }
    return *this;
  }
  ~RowArray() { vt_rows_release(&rows_); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Neither index is checked: row must be below size() and column one of the VT_ column constants.
  // The view lasts only while the slot keeps this text, so a later setText on it ends the view.
  std::string_view text(std::size_t row, int column) const { return toView(rows_[row][column]); }

  // Room for this many rows in all, made at once: a reader that knows how
  // many it will append saves the array's growing and final shrinking.
  void reserve(std::size_t rows) {
    // A request that already fits does nothing, so reserve never shrinks the array.
    if (rows <= capacity()) return;
    if (rows > kMaxRows) tooManyRows();
    if (!vt_rows_resize(&rows_, static_cast<std::int32_t>(rows))) throw std::bad_alloc();
  }

  void append(std::string_view description, std::string_view programFile, std::string_view parameters) {
    if (size_ == capacity()) {
      if (size_ == kMaxRows) tooManyRows();
      // Doubling keeps the number of resizes small: room goes 0, 64, 128, 256 and so on. The cap
      // matters at the last step, where 2 * 67108864 = 134217728 is one more than kMaxRows and
      // becomes 134217727.
      reserve(size_ < 64 ? 64 : std::min(2 * size_, kMaxRows));
    }
    // Counted first, then filled: the new row has index size_ - 1 from here on.
    ++size_;
    setText(size_ - 1, VT_DESCRIPTION, description);
    setText(size_ - 1, VT_PROGRAM_FILE, programFile);
    setText(size_ - 1, VT_PARAMETERS, parameters);
  }
  void setText(std::size_t row, int column, std::string_view text) {
    // Unlike the plain assignment in makeRows, the store call also suits a slot that already holds
    // a text. It takes over the reference from makeText, so nothing is released here.
    vt_text_store(&rows_[row][column], makeText(text));
  }

  // The array, exactly as long as the rows made; the caller owns its reference.
  TKolommen release() {
    // Growth leaves spare rows at the end: after 65 appends there is room for 128, and the array
    // is cut to 65. An exact reserve beforehand skips this resize.
    if (size_ != capacity() && !vt_rows_resize(&rows_, static_cast<std::int32_t>(size_))) throw std::bad_alloc();
    size_ = 0;
    TKolommen made = rows_;
    // Ownership has moved to the caller; with rows_ null the destructor cannot release the array a
    // second time, and the object can be filled anew.
    rows_ = nullptr;
    return made;
  }

 private:
  static constexpr std::size_t kMaxRows = 0x7FFFFFF;
  // Asked of the array itself instead of being kept in a field, so it cannot drift from rows_
  // after a resize or a move.
  std::size_t capacity() const { return static_cast<std::size_t>(vt_rows_count(rows_)); }
  [[noreturn]] static void tooManyRows() { throw std::length_error("too many rows to cross the plug-in boundary"); }

  TKolommen rows_ = nullptr;
  // Rows appended so far, never more than capacity(); the rows beyond it are only reserved room.
  std::size_t size_ = 0;
};

// Can be moved but not copied, because RowArray owns a reference. A load function returns it by
// value and the wrapper takes the rows out with release().
struct LoadedDocument {
  RowArray rows;
  std::string programPath;
  std::string title;
  bool cmdow = false;
  std::int32_t increment = 0;
};

// The loaded document as plain values, for tests.
inline Document toDocument(const LoadedDocument& loaded) {
  Document document{{}, loaded.programPath, loaded.title, loaded.cmdow, loaded.increment};
  document.rows.reserve(loaded.rows.size());
  for (std::size_t i = 0; i < loaded.rows.size(); ++i)
    document.rows.push_back(Row{std::string(loaded.rows.text(i, VT_DESCRIPTION)),
                                std::string(loaded.rows.text(i, VT_PROGRAM_FILE)),
                                std::string(loaded.rows.text(i, VT_PARAMETERS))});
  return document;
}

namespace detail {

// The message stays private to the plug-in. With default visibility GCC makes
// an inline function's static unique in the whole process, and the loader
// never unloads a library that defines such a symbol.
#if defined(__GNUC__) && !defined(_WIN32)
#define VT_PLUGIN_PRIVATE __attribute__((visibility("hidden")))
#else
#define VT_PLUGIN_PRIVATE
#endif

// One message shared by all exports of the plug-in, without a lock, so calls into a plug-in must
// not overlap.
VT_PLUGIN_PRIVATE inline std::string& lastError() {
  static std::string message;
  return message;
}

// Runs the body of an export. The message is cleared first, so after the call an empty LastError
// means success and a text means failure.
template <typename Body>
void guarded(Body body) noexcept {
  lastError().clear();
  try {
    body();
  } catch (const std::exception& error) {
    // An exception with an empty what() gets a substitute text, since an empty message would read
    // as success.
    lastError() = *error.what() ? error.what() : "the plug-in failed";
  } catch (...) {
    lastError() = "the plug-in failed with an unknown error";
  }
}

// The text is made before the store, so if making it fails the editor's filter variable keeps its
// old value.
inline void registreer(VtText* filter, const char* text) noexcept {
  guarded([&] { vt_text_store(filter, makeText(text)); });
}

// Works in two stages: first everything that can throw, with the results in local variables, then
// the handing over. If loading fails, the editor's variables therefore still hold what they held
// before.
template <typename LoadFn>
void load(LoadFn loadFn, VtText fileName, TKolommen* rows, VtText* programPath, VtText* title, std::uint8_t* cmdow,
          std::int32_t* increment) noexcept {
  guarded([&] {
    Document document = loadFn(toString(fileName));
    TKolommen madeRows = makeRows(std::move(document.rows));
    VtText madePath = nullptr;
    VtText madeTitle = nullptr;
    try {
      madePath = makeText(document.programPath);
      madeTitle = makeText(document.title);
    } catch (...) {
      // Only the rows and the path can be held here: the title is made last, so if that throws
      // there is no title to give back.
      vt_rows_release(&madeRows);
      vt_text_release(&madePath);
      throw;
    }
    // The editor's old array is let go before its variable is overwritten, otherwise that
    // reference would be lost. The variables must thus hold valid values when Load is called.
    vt_rows_release(rows);
    *rows = madeRows;
    vt_text_store(programPath, madePath);
    vt_text_store(title, madeTitle);
    *cmdow = document.cmdow ? 1 : 0;
    *increment = document.increment;
  });
}

// The same two stages as load, but the row array passes through as it is, with no second copy of
// the texts.
template <typename LoadFn>
void loadRows(LoadFn loadFn, VtText fileName, TKolommen* rows, VtText* programPath, VtText* title, std::uint8_t* cmdow,
              std::int32_t* increment) noexcept {
  guarded([&] {
    LoadedDocument document = loadFn(toString(fileName));
    // Needs no try block yet: if this throws, nothing else is held by a raw pointer, and the
    // document frees its own rows.
    VtText madePath = makeText(document.programPath);
    VtText madeTitle = nullptr;
    TKolommen madeRows = nullptr;
    try {
      madeTitle = makeText(document.title);
      // Done last on purpose. From here the rows belong to a bare pointer, and no later step
      // throws, so the handler need not release them.
      madeRows = document.rows.release();
    } catch (...) {
      vt_text_release(&madePath);
      vt_text_release(&madeTitle);
      throw;
    }
    vt_rows_release(rows);
    *rows = madeRows;
    vt_text_store(programPath, madePath);
    vt_text_store(title, madeTitle);
    *cmdow = document.cmdow ? 1 : 0;
    *increment = document.increment;
  });
}

// The texts stay in the editor's blocks while saveFn runs; only the file name is copied, into a
// std::string that ends with the call.
template <typename SaveFn>
void saveViews(SaveFn saveFn, VtText fileName, TKolommen rows, VtText programPath, VtText title, std::uint32_t cmdow,
               std::int32_t increment) noexcept {
  guarded([&] {
    // Only the lowest byte of cmdow counts: 0x101 is true, 0x100 is false.
    const DocumentView document{toRowViews(rows), toView(programPath), toView(title), (cmdow & 0xFF) != 0, increment};
    saveFn(toString(fileName), document);
  });
}

// Copies the whole document before calling saveFn, which costs memory on long lists but gives it
// ordinary strings. A failed conversion throws before saveFn is reached, so no file is touched by
// then.
template <typename SaveFn>
void save(SaveFn saveFn, VtText fileName, TKolommen rows, VtText programPath, VtText title, std::uint32_t cmdow,
          std::int32_t increment) noexcept {
  guarded([&] {
    Document document;
    document.rows = toRows(rows);
    document.programPath = toString(programPath);
    document.title = toString(title);
    document.cmdow = (cmdow & 0xFF) != 0;
    document.increment = increment;
    saveFn(toString(fileName), document);
  });
}

// Does not go through guarded, which would clear the message before it could be read. Reading also
// empties it, so a second call hands over an empty text.
inline void takeLastError(VtText* message) noexcept {
  try {
    vt_text_store(message, makeText(lastError()));
  } catch (...) {
    vt_text_store(message, nullptr);
  }
  lastError().clear();
}

}  // namespace detail
}  // namespace vantrell::sdk

// The export names are fixed, so a plug-in uses exactly one of the four plug-in macros, once: a
// second would define Registreer and LastError again. It belongs at global scope, as extern "C" is
// not allowed inside a function.
#define VANTRELL_PLUGIN_COMMON_EXPORTS(filter)                                                                        \
  extern "C" VT_EXPORT void VT_CALL Registreer(VtText* answer) { vantrell::sdk::detail::registreer(answer, filter); } \
  extern "C" VT_EXPORT void VT_CALL LastError(VtText* message) { vantrell::sdk::detail::takeLastError(message); }

// Calls loadFn by name, so that function must be declared above the macro.
#define VANTRELL_IMPORT_PLUGIN(filter, loadFn)                                                                 \
  VANTRELL_PLUGIN_COMMON_EXPORTS(filter)                                                                       \
  extern "C" VT_EXPORT void VT_CALL Load(VtText fileName, TKolommen* rows, VtText* programPath, VtText* title, \
                                         std::uint8_t* cmdow, std::int32_t* increment) {                       \
    vantrell::sdk::detail::load(loadFn, fileName, rows, programPath, title, cmdow, increment);                 \
  }

#define VANTRELL_EXPORT_PLUGIN(filter, saveFn)                                                              \
  VANTRELL_PLUGIN_COMMON_EXPORTS(filter)                                                                    \
  extern "C" VT_EXPORT void VT_CALL Save(VtText fileName, TKolommen rows, VtText programPath, VtText title, \
                                         std::uint32_t cmdow, std::int32_t increment) {                     \
    vantrell::sdk::detail::save(saveFn, fileName, rows, programPath, title, cmdow, increment);              \
  }

// Exports Load with the same signature as VANTRELL_IMPORT_PLUGIN; only the wrapper behind it
// differs, so switching changes nothing for the editor.
#define VANTRELL_IMPORT_PLUGIN_ROWS(filter, loadFn)                                                            \
  VANTRELL_PLUGIN_COMMON_EXPORTS(filter)                                                                       \
  extern "C" VT_EXPORT void VT_CALL Load(VtText fileName, TKolommen* rows, VtText* programPath, VtText* title, \
                                         std::uint8_t* cmdow, std::int32_t* increment) {                       \
    vantrell::sdk::detail::loadRows(loadFn, fileName, rows, programPath, title, cmdow, increment);             \
  }

#define VANTRELL_EXPORT_PLUGIN_VIEWS(filter, saveFn)                                                        \
  VANTRELL_PLUGIN_COMMON_EXPORTS(filter)                                                                    \
  extern "C" VT_EXPORT void VT_CALL Save(VtText fileName, TKolommen rows, VtText programPath, VtText title, \
                                         std::uint32_t cmdow, std::int32_t increment) {                     \
    vantrell::sdk::detail::saveViews(saveFn, fileName, rows, programPath, title, cmdow, increment);         \
  }

#endif
