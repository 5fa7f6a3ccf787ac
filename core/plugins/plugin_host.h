#pragma once
// Finding the format plug-ins of the program folder and calling them: the
// filter each answers, Load through an import plug-in, Save through an export
// plug-in. Plug-ins are loaded by full path from the program folder only and
// unloaded after every call sequence; nothing about them is cached.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/document/document.h"

namespace vantrell {

enum class PluginKind { Import, Export };

inline constexpr const char* kDefaultFilter = "Windows Command (*.cmd)|*.cmd";

struct PluginSearch {
  // The dialog filter: every plug-in's pair, joined with "|".
  std::string filter;
  // The bare file names; position n (from 0) owns the n-th pair of the filter.
  std::vector<std::string> files;
};

// Runs the search; sets defaultFilterIndex (1-based) to the last plug-in that
// answers the default filter, and leaves it as it was when none does.
PluginSearch searchPlugins(const std::filesystem::path& programFolder, PluginKind kind, int& defaultFilterIndex,
                           const std::function<void()>& processMessages = {});

struct LoadedDocument {
  std::vector<CommandRow> rows;
  std::string programPath;
  std::string title;
  bool cmdow = false;
  std::int32_t increment = 0;
};

// Calls Load of the plug-in; raises the plug-in's error, if it reports one.
LoadedDocument loadWithPlugin(const std::filesystem::path& plugin, const std::string& fileName);

// Puts a loaded document in place of the rows and header, as Open does: an
// empty Program Path leaves the old one, increment 0 shows as "1".
void replaceWithLoaded(Document& document, LoadedDocument loaded);

// Calls Save of the plug-in with every row and the header.
void saveWithPlugin(const std::filesystem::path& plugin, const std::string& fileName, const Document& document,
                    std::int32_t increment);

// The plug-in file of a filter position chosen in a dialog (1-based), or an
// error when the search found none of the kind.
std::filesystem::path pluginForFilter(const std::filesystem::path& programFolder, const PluginSearch& search,
                                      int filterIndex, PluginKind kind);

}  // namespace vantrell
