#pragma once
// Finding the format plug-ins of the program folder and calling them: the
// filter each answers, Load through an import plug-in, Save through an export
// plug-in. Plug-ins are loaded by full path from the program folder only and
// unloaded after every call sequence; nothing about them is cached.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/document/document.h"
#include "sdk/vantrell_plugin.hpp"

namespace vantrell {

enum class PluginKind { Import, Export };

struct PluginSearch {
  // The dialog filter: every plug-in's pair, joined with "|".
  std::string filter;
  // The bare file names; position n (from 0) owns the n-th pair of the filter.
  std::vector<std::string> files;
  // The filter position (1-based) of the last plug-in that answers the
  // default filter VT_DEFAULT_FILTER; none when no plug-in does.
  std::optional<int> defaultFilterIndex;
  // One line per plug-in left out of the search (it could not be loaded,
  // lacks an export or answers a malformed filter), naming the file and why.
  std::vector<std::string> warnings;
};

// A plug-in that fails is left out and reported in warnings, so one stray or
// broken file beside the program takes no other plug-in down.

PluginSearch searchPlugins(const std::filesystem::path& programFolder, PluginKind kind,
                           const std::function<void()>& processMessages = {});

// Calls Load of the plug-in; raises the plug-in's error, if it reports one.
sdk::Document loadWithPlugin(const std::filesystem::path& plugin, const std::string& fileName);

// Open: Load of the plug-in straight into the document's rows and header, as
// replaceWithLoaded puts them. On any error the document is left as it was.
void openWithPlugin(const std::filesystem::path& plugin, const std::string& fileName, Document& document);

// Puts a loaded document in place of the rows and header, as Open does: an
// empty Program Path leaves the old one, increment 0 shows as "1".
void replaceWithLoaded(Document& document, sdk::Document loaded);

// Calls Save of the plug-in with every row and the header; a file there that
// is no regular file or is read-only is refused before the plug-in is loaded.
void saveWithPlugin(const std::filesystem::path& plugin, const std::string& fileName, const Document& document,
                    std::int32_t increment);

// The plug-in file of a filter position chosen in a dialog (1-based), or an
// error when the search found none of the kind.
std::filesystem::path pluginForFilter(const std::filesystem::path& programFolder, const PluginSearch& search,
                                      int filterIndex, PluginKind kind);

}  // namespace vantrell
