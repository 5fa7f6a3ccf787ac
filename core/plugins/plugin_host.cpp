#include "core/plugins/plugin_host.h"

#include <stdexcept>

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

// The plug-in's filter pair; anything but one "description|pattern" pair
// would shift every later plug-in's place in the dialog, so it is refused.
std::string answerOf(const PluginLibrary& library) {
  const auto registreer = library.require<VtRegistreerFn>("Registreer");
  TextVariable answer;
  registreer(&answer.value);
  std::string filter = sdk::toString(answer.value);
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
  lastError(&message.value);
  if (vt_text_length(message.value) > 0) throw std::runtime_error(sdk::toString(message.value));
}

template <typename Call>
void callPlugin(const PluginLibrary& library, const char* exportName, Call call) {
  try {
    call();
  } catch (const std::exception& error) {
    throw Message(res::kPluginCallFailedWith, {library.fileName(), exportName, messageText(error)});
  } catch (...) {
    throw Message(res::kPluginCallFailed, {library.fileName(), exportName});
  }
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
  finder.RootDirectory = programFolder.string() + "/";
  finder.ProcessMessages = processMessages;
  finder.OnFileFound = [&](TFindFile&, const std::string& name, const std::string&, const std::string&, TFileType,
                           TDateTime, TDateTime, TDateTime, std::uint32_t) {
    std::string answer;
    bool isDefault = false;
    try {
      const PluginLibrary library(programFolder / name);
      answer = answerOf(library);
      isDefault = answerOf(library) == VT_DEFAULT_FILTER;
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
  finder.Execute();
  return search;
}

std::filesystem::path pluginForFilter(const std::filesystem::path& programFolder, const PluginSearch& search,
                                      int filterIndex, PluginKind kind) {
  if (search.files.empty()) throw Message(kind == PluginKind::Import ? res::kNoImportPlugin : res::kNoExportPlugin);
  if (filterIndex < 1 || filterIndex > static_cast<int>(search.files.size())) throw Message(res::kNoPluginForFilter);
  return programFolder / search.files[static_cast<std::size_t>(filterIndex - 1)];
}

sdk::Document loadWithPlugin(const std::filesystem::path& plugin, const std::string& fileName) {
  // Declared before the library, so these are released after it is unloaded.
  TextVariable file(sdk::makeText(fileName));
  RowsVariable rows;
  TextVariable programPath;
  TextVariable title;
  std::uint8_t cmdow = 0;
  std::int32_t increment = 0;
  {
    const PluginLibrary library(plugin);
    const auto load = library.require<VtLoadFn>("Load");
    callPlugin(library, "Load",
               [&] { load(file.value, &rows.value, &programPath.value, &title.value, &cmdow, &increment); });
  }
  sdk::Document loaded;
  loaded.rows = sdk::toRows(rows.value);
  loaded.programPath = sdk::toString(programPath.value);
  loaded.title = sdk::toString(title.value);
  loaded.cmdow = cmdow != 0;
  loaded.increment = increment;
  return loaded;
}

void replaceWithLoaded(Document& document, sdk::Document loaded) {
  DocumentHeader header = document.header();
  if (!loaded.programPath.empty()) header.programPath = std::move(loaded.programPath);
  header.title = std::move(loaded.title);
  header.cmdow = loaded.cmdow;
  header.increment = loaded.increment == 0 ? "1" : std::to_string(loaded.increment);
  document.setHeader(header);
  document.clearRows();
  for (auto& row : loaded.rows)
    document.append(CommandRow{std::move(row.description), std::move(row.programFile), std::move(row.parameters)});
}

void saveWithPlugin(const std::filesystem::path& plugin, const std::string& fileName, const Document& document,
                    std::int32_t increment) {
  std::vector<sdk::Row> rows;
  rows.reserve(document.rowCount());
  for (std::size_t i = 0; i < document.rowCount(); ++i) {
    const RowView row = document.row(i);
    rows.push_back(sdk::Row{std::string(row.description), std::string(row.programFile), std::string(row.parameters)});
  }
  const DocumentHeader& header = document.header();
  TextVariable file(sdk::makeText(fileName));
  RowsVariable madeRows(sdk::makeRows(rows));
  TextVariable programPath(sdk::makeText(header.programPath));
  TextVariable title(sdk::makeText(header.title));
  const PluginLibrary library(plugin);
  const auto save = library.require<VtSaveFn>("Save");
  callPlugin(library, "Save", [&] {
    save(file.value, madeRows.value, programPath.value, title.value, header.cmdow ? 1u : 0u, increment);
  });
}

}  // namespace vantrell
