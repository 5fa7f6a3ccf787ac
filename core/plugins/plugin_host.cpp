#include "core/plugins/plugin_host.h"

#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/base/find_file.h"
#include "core/localisation/message.h"
#include "core/plugins/plugin_library.h"

namespace vantrell {
namespace {

// Holds one variable passed to a plug-in and drops its reference at scope end.
template <typename Block, void (*Release)(Block*)>
struct Held {
  Block value = nullptr;
  Held() = default;
  explicit Held(Block v) : value(v) {}
  ~Held() { Release(&value); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
};

using TextVariable = Held<VtText, vt_text_release>;
using RowsVariable = Held<TKolommen, vt_rows_release>;

// A text a plug-in handed over, refused in our own words when its length
// cannot be one.
std::string_view textOf(VtText text) {
  const std::int32_t length = vt_text_length(text);
  if (length < 0) throw Message(res::kNegativeTextLength);
  return {vt_text_data(text), static_cast<std::size_t>(length)};
}

// Runs one call into a plug-in. Whatever it throws becomes a message of our
// own here, while the plug-in is loaded: an exception of the plug-in's own
// class cannot even be looked at once the plug-in is gone.
template <typename Call>
void guardedCall(const PluginLibrary& library, const char* exportName, Call call) {
  try {
    call();
  } catch (const std::exception& error) {
    throw Message(res::kPluginCallFailedWith, {library.fileName(), exportName, messageText(error)});
  } catch (...) {
    throw Message(res::kPluginCallFailed, {library.fileName(), exportName});
  }
}

// The plug-in's filter pair; anything but one "description|pattern" pair
// would shift every later plug-in's place in the dialog, so it is refused.
std::string answerOf(const PluginLibrary& library) {
  const auto registreer = library.require<VtRegistreerFn>("Registreer");
  TextVariable answer;
  std::string filter;
  guardedCall(library, "Registreer", [&] {
    registreer(&answer.value);
    filter = textOf(answer.value);
  });
  const auto bar = filter.find('|');
  if (bar == std::string::npos || bar == 0 || bar + 1 == filter.size() ||
      filter.find('|', bar + 1) != std::string::npos)
    throw Message(res::kPluginFilterNotOnePair, {library.fileName(), filter});
  return filter;
}

// A plug-in that reports a failure through LastError has its message raised.
void raiseReportedError(const PluginLibrary& library) {
  const auto lastError = library.optional<VtLastErrorFn>("LastError");
  if (!lastError) return;
  TextVariable message;
  std::string reported;
  guardedCall(library, "LastError", [&] {
    lastError(&message.value);
    reported = textOf(message.value);
  });
  if (!reported.empty()) throw std::runtime_error(reported);
}

template <typename Call>
void callPlugin(const PluginLibrary& library, const char* exportName, Call call) {
  guardedCall(library, exportName, call);
  raiseReportedError(library);
}

}  // namespace

PluginSearch searchPlugins(const std::filesystem::path& programFolder, PluginKind kind,
                           const std::function<void()>& processMessages) {
  PluginSearch search;
  TFindFile finder;
  finder.setFileMask(kind == PluginKind::Import ? "im_*.dll" : "ex_*.dll");
  finder.RecurseDirectories = false;
  finder.NeedsFileDetails = false;
  finder.ProcessMessages = processMessages;
  finder.OnFileFound = [&](TFindFile&, const std::string& name, const std::string&, const std::string&, TFileType,
                           TDateTime, TDateTime, TDateTime, std::uint32_t) {
    std::string answer;
    bool isDefault = false;
    try {
      const PluginLibrary library(programFolder / name);
      answer = answerOf(library);
      isDefault = answer == VT_DEFAULT_FILTER;
    } catch (const PluginLoadError& error) {
      search.warnings.push_back(messageText(error) + " " + name + ": " + error.reason());
      return;
    } catch (const std::exception& error) {
      search.warnings.push_back(messageText(error));
      return;
    }
    search.files.push_back(name);
    if (!search.filter.empty()) search.filter += '|';
    search.filter += answer;
    if (isDefault) search.defaultFilterIndex = static_cast<int>(search.files.size());
  };
  finder.ExecuteIn(programFolder.string());
  return search;
}

std::filesystem::path pluginForFilter(const std::filesystem::path& programFolder, const PluginSearch& search,
                                      int filterIndex, PluginKind kind) {
  if (search.files.empty()) throw Message(kind == PluginKind::Import ? res::kNoImportPlugin : res::kNoExportPlugin);
  if (filterIndex < 1 || filterIndex > static_cast<int>(search.files.size())) throw Message(res::kNoPluginForFilter);
  return programFolder / search.files[static_cast<std::size_t>(filterIndex - 1)];
}

namespace {

// What Load hands back, held until the caller is done with it.
struct LoadedBlocks {
  RowsVariable rows;
  TextVariable programPath;
  TextVariable title;
  std::uint8_t cmdow = 0;
  std::int32_t increment = 0;
};

// Calls Load and hands its answer to `take`. The answer is read and released
// before the plug-in is unloaded: a block that wrongly lies in the plug-in's
// own image, even one marked as a constant, would be gone afterwards.
template <typename Take>
void callLoad(const std::filesystem::path& plugin, const std::string& fileName, Take take) {
  TextVariable file(sdk::makeText(fileName));
  const PluginLibrary library(plugin);
  const auto load = library.require<VtLoadFn>("Load");
  LoadedBlocks loaded;
  callPlugin(library, "Load", [&] {
    load(file.value, &loaded.rows.value, &loaded.programPath.value, &loaded.title.value, &loaded.cmdow,
         &loaded.increment);
  });
  take(loaded);
}

// Every row of a loaded array, checked before any of it replaces the
// document, so that a malformed answer leaves the document as it was.
std::size_t checkedRowCount(TKolommen rows) {
  const std::int32_t count = vt_rows_count(rows);
  if (count < 0) throw Message(res::kNegativeRowCount);
  for (std::int32_t i = 0; i < count; ++i)
    for (VtText text : rows[i]) textOf(text);
  return static_cast<std::size_t>(count);
}

// The header a loaded file gives the document: an empty Program Path keeps
// the one before, increment 0 shows as "1".
DocumentHeader loadedHeader(const Document& document, std::string_view programPath, std::string_view title,
                            bool cmdow, std::int32_t increment) {
  DocumentHeader header = document.header();
  if (!programPath.empty()) header.programPath = std::string(programPath);
  header.title = std::string(title);
  header.cmdow = cmdow;
  header.increment = increment == 0 ? "1" : std::to_string(increment);
  return header;
}

// The document's rows as the contract's blocks, made straight from the texts
// the document holds.
TKolommen blocksOf(const Document& document) {
  if (document.rowCount() > 0x7FFFFFF) throw Message(res::kTooManyRowsForPlugin);
  RowsVariable rows(vt_rows_new(static_cast<std::int32_t>(document.rowCount())));
  if (!rows.value && document.rowCount() > 0) throw std::bad_alloc();
  for (std::size_t i = 0; i < document.rowCount(); ++i) {
    const RowView row = document.row(i);
    rows.value[i][VT_DESCRIPTION] = sdk::makeText(row.description);
    rows.value[i][VT_PROGRAM_FILE] = sdk::makeText(row.programFile);
    rows.value[i][VT_PARAMETERS] = sdk::makeText(row.parameters);
  }
  return std::exchange(rows.value, nullptr);
}

}  // namespace

sdk::Document loadWithPlugin(const std::filesystem::path& plugin, const std::string& fileName) {
  sdk::Document loaded;
  callLoad(plugin, fileName, [&](const LoadedBlocks& blocks) {
    loaded.rows = sdk::toRows(blocks.rows.value);
    loaded.programPath = sdk::toString(blocks.programPath.value);
    loaded.title = sdk::toString(blocks.title.value);
    loaded.cmdow = blocks.cmdow != 0;
    loaded.increment = blocks.increment;
  });
  return loaded;
}

// Everything that can fail is done aside; the document changes only at the
// end, all at once.
void openWithPlugin(const std::filesystem::path& plugin, const std::string& fileName, Document& document) {
  Document loaded;
  DocumentHeader header;
  callLoad(plugin, fileName, [&](const LoadedBlocks& blocks) {
    const std::size_t count = checkedRowCount(blocks.rows.value);
    loaded.reserveRows(count);
    for (std::size_t i = 0; i < count; ++i) {
      const TKolom& row = blocks.rows.value[i];
      loaded.append(textOf(row[VT_DESCRIPTION]), textOf(row[VT_PROGRAM_FILE]), textOf(row[VT_PARAMETERS]));
    }
    header = loadedHeader(document, textOf(blocks.programPath.value), textOf(blocks.title.value), blocks.cmdow != 0,
                          blocks.increment);
  });
  document.takeRowsOf(std::move(loaded));
  document.setHeader(std::move(header));
}

void replaceWithLoaded(Document& document, sdk::Document loaded) {
  Document rows;
  for (const auto& row : loaded.rows) rows.append(row.description, row.programFile, row.parameters);
  DocumentHeader header = loadedHeader(document, loaded.programPath, loaded.title, loaded.cmdow, loaded.increment);
  document.takeRowsOf(std::move(rows));
  document.setHeader(std::move(header));
}

void saveWithPlugin(const std::filesystem::path& plugin, const std::string& fileName, const Document& document,
                    std::int32_t increment) {
  const DocumentHeader& header = document.header();
  TextVariable file(sdk::makeText(fileName));
  RowsVariable rows(blocksOf(document));
  TextVariable programPath(sdk::makeText(header.programPath));
  TextVariable title(sdk::makeText(header.title));
  const PluginLibrary library(plugin);
  const auto save = library.require<VtSaveFn>("Save");
  callPlugin(library, "Save",
             [&] { save(file.value, rows.value, programPath.value, title.value, header.cmdow ? 1u : 0u, increment); });
}

}  // namespace vantrell
