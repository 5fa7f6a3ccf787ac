// vantrell-tool: the editor's documents from the command line, with the same
// batch reader and plug-in host as the window.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/file_size_limit.h"
#include "core/base/profile_file.h"
#include "core/base/program_folder.h"
#include "core/base/text_codec.h"
#include "core/document/batch_reader.h"
#include "core/plugins/plugin_host.h"
#include "core/settings/settings.h"
#include "core/version_info/file_version.h"
#include "programs/vantrell-tool/database_commands.h"
#include "programs/vantrell-tool/document_json.h"
#include "programs/vantrell-tool/publish_command.h"
#include "programs/vantrell-tool/usage_error.h"

namespace {

// The search, with every plug-in it left out reported on standard error.
vantrell::PluginSearch searchPluginsWithWarnings(const std::filesystem::path& folder, vantrell::PluginKind kind) {
  vantrell::PluginSearch search = vantrell::searchPlugins(folder, kind);
  // Standard error keeps these lines out of what the commands print on standard output, so JSON or
  // a plug-in list piped onwards stays parseable.
  for (const auto& warning : search.warnings) std::cerr << "vantrell-tool: warning: " << warning << '\n';
  return search;
}

using Arguments = std::span<char*>;
using vantrell::tool::UsageError;

// Starts from the built-in header, not from any settings file.
vantrell::Document freshDocument() {
  namespace fallback = vantrell::settings::fallback;
  vantrell::Document document;
  // The increment is stored as text, like the title and the path; convertCommand turns it back
  // into a number before it saves.
  document.setHeader({std::string(fallback::kTitle), std::string(fallback::kProgPath),
                      std::string(fallback::kIncrement), fallback::kCmdow});
  return document;
}

// Takes "--name VALUE" out of the arguments; the rest stay in order. An
// empty value (an unset shell variable) is a mistake, not "no plug-in named".
std::string takeOption(std::vector<std::string>& args, std::string_view name) {
  std::string value;
  // With "a --from im_x.dll b" the loop steps over "a", removes the next two items and returns
  // "im_x.dll", leaving "a b". An option given twice is removed both times and the last value
  // wins.
  for (auto it = args.begin(); it != args.end();) {
    if (*it != name) {
      ++it;
      continue;
    }
    // The end test has to come first, since the second half dereferences the next item. Passing
    // both also guarantees that two items exist for the erase below.
    if (std::next(it) == args.end() || std::next(it)->empty())
      throw UsageError(std::string(name) + " needs a plug-in file name");
    value = *std::next(it);
    // erase invalidates the old iterator; the one it returns stands on the item after the value,
    // so the loop goes on from there without a step.
    it = args.erase(it, std::next(it, 2));
  }
  return value;
}

// A plug-in of the program folder: named by its bare file name, or the one
// answering the default filter when none is named.
std::filesystem::path pluginPath(const std::string& named, vantrell::PluginKind kind) {
  const std::filesystem::path folder = vantrell::programFolder();
  if (!named.empty()) {
    // Joining a path that starts with "/" would discard the folder altogether, and "." and ".."
    // would pass the existence test below because they are directories. A name refused here ends
    // with status 2, a plug-in that is merely absent with status 1.
    if (named.find('/') != std::string::npos || named == "." || named == "..")
      throw UsageError("plug-ins are named by their file name in the program folder: " + named);
    if (!std::filesystem::exists(folder / named))
      throw std::runtime_error("no plug-in " + named + " in " + folder.string());
    return folder / named;
  }
  const auto search = searchPluginsWithWarnings(folder, kind);
  if (!search.defaultFilterIndex)
    throw std::runtime_error(std::string("no ") + (kind == vantrell::PluginKind::Import ? "import" : "export") +
                             " plug-in answers \"" VT_DEFAULT_FILTER "\"; name one");
  // The index counts from 1, so 1 selects files[0]; the optional must have been tested before it
  // is read.
  return folder / search.files[static_cast<std::size_t>(*search.defaultFilterIndex - 1)];
}

int readCommand(Arguments raw) {
  std::vector<std::string> args(raw.begin(), raw.end());
  // The option goes first so that the counts below see only file names: "read --with im_x.dll"
  // leaves nothing and is refused.
  const std::string with = takeOption(args, "--with");
  if (args.empty()) throw UsageError("read needs at least one batch file");
  vantrell::Document document = freshDocument();
  if (!with.empty()) {
    if (args.size() != 1) throw UsageError("read --with takes one file");
    vantrell::openWithPlugin(pluginPath(with, vantrell::PluginKind::Import), args[0], document);
  } else {
    // All files go through one reader into one document, in command-line order, so several batch
    // files give a single JSON result.
    vantrell::BatchReader reader(document);
    for (const auto& file : args) reader.readFile(file);
  }
  // Printing waits until every file has been read; an exception before this point leaves standard
  // output empty.
  vantrell::writeDocumentJson(std::cout, document);
  std::cout << '\n';
  return 0;
}

int formatsCommand(Arguments args) {
  if (!args.empty()) throw UsageError("formats takes no arguments");
  const std::filesystem::path folder = vantrell::programFolder();
  for (const auto kind : {vantrell::PluginKind::Import, vantrell::PluginKind::Export}) {
    const auto search = searchPluginsWithWarnings(folder, kind);
    // A view into search.filter, which must outlive it; the loop cuts pairs off the front and
    // relies on the files standing in the same order as their pairs.
    std::string_view filters = search.filter;
    for (const auto& file : search.files) {
      // Each plug-in owns one "description|pattern" pair of the filter.
      const auto first = filters.find('|');
      // The second bar ends the pair: "A|*.a|B|*.b" yields "A|*.a" and leaves "B|*.b". Without the
      // npos check, adding 1 would wrap to 0 and search from the start again.
      const auto second = filters.find('|', first == std::string_view::npos ? first : first + 1);
      std::cout << (kind == vantrell::PluginKind::Import ? "import  " : "export  ") << file << "  "
                << filters.substr(0, second) << '\n';
      // The last pair has no bar after it, so substr above took all that was left and nothing
      // remains for a further file.
      filters = second == std::string_view::npos ? std::string_view() : filters.substr(second + 1);
    }
  }
  return 0;
}

int convertCommand(Arguments raw) {
  std::vector<std::string> args(raw.begin(), raw.end());
  const std::string from = takeOption(args, "--from");
  const std::string to = takeOption(args, "--to");
  if (args.size() != 2) throw UsageError("convert needs IN and OUT");
  vantrell::Document document = freshDocument();
  vantrell::openWithPlugin(pluginPath(from, vantrell::PluginKind::Import), args[0], document);
  // Read after the import, which may have changed the header. Text that does not parse as an
  // integer counts as 1.
  const std::int32_t increment = vantrell::parseProfileInteger(document.header().increment).value_or(1);
  // The export plug-in is looked up only now, so a wrong --to name is reported after IN has been
  // read but before the save starts.
  vantrell::saveWithPlugin(pluginPath(to, vantrell::PluginKind::Export), args[1], document, increment);
  return 0;
}

// Each file's version record as JSON; the version is empty when it has none.
// A file that cannot be read is an error, not a file without a record.
int versionCommand(Arguments args) {
  if (args.empty()) throw UsageError("version needs at least one file");
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const char* file : args) {
    const auto version = vantrell::version_info::readFileVersion(vantrell::ReadableFile(file));
    // dump throws on a string that is not valid UTF-8, hence the conversion of the file name. The
    // ordered JSON type keeps "file" ahead of "version" in the output.
    files.push_back({{"file", vantrell::toUtf8(file)}, {"version", vantrell::version_info::formatVersion(version)}});
  }
  std::cout << files.dump(2) << '\n';
  return 0;
}

// One line or block of the usage text together with the function behind it, which receives only
// the arguments after the command name.
struct Command {
  std::string_view name;
  std::string_view usage;
  int (*run)(Arguments);
};

// Both the dispatch in main and the usage text read this table. Entries sharing a name must share
// their function too, because main never gets past the first match.
constexpr Command kCommands[] = {
    {"read", "read FILE.cmd...                 print the document the batch files make, as JSON", readCommand},
    {"read", "read --with im_x.dll FILE        the same, read through an import plug-in", readCommand},
    {"formats", "formats                          list the plug-ins of the program folder and their filters",
     formatsCommand},
    {"convert",
     "convert IN OUT [--from im_x.dll] [--to ex_y.dll]\n"
     "                                   read IN through an import plug-in, write OUT through an export one\n"
     "                                   (default: the plug-ins answering \"" VT_DEFAULT_FILTER "\")",
     convertCommand},
    {"version", "version FILE...                  print each file's version record, as JSON", versionCommand},
    {"db", "db list [--database FILE]          every program of the database, as JSON",
     vantrell::tool::databaseCommand},
    {"db",
     "db add --name NAME --file FILE [--params P] [--extract] [--command1 C] [--command2 C] [--command3 C]\n"
     "                                   [--database FILE]  store a program; texts are cut to their columns' widths",
     vantrell::tool::databaseCommand},
    {"db", "db find NAME [--database FILE]     the first program of that exact name, as JSON",
     vantrell::tool::databaseCommand},
    {"publish", "publish keygen [NAME]            write a key pair for signed updates: NAME.key (secret), NAME.pub",
     vantrell::tool::publishCommand},
    {"publish",
     "publish sign FOLDER --key NAME.key --location URL --program N --database N\n"
     "             [--notes TEXT] [--serial N] [--info update.ini]\n"
     "                                   write the signed update-info file for the files of FOLDER",
     vantrell::tool::publishCommand},
};

void printUsage(std::FILE* to) {
  std::fprintf(to, "usage: vantrell-tool COMMAND [ARGUMENTS]\n");
  // A string_view promises no terminating zero, so its length is passed as the precision.
  for (const auto& c : kCommands) std::fprintf(to, "  %.*s\n", static_cast<int>(c.usage.size()), c.usage.data());
}

}  // namespace

// Exit status 0 means success, 1 a command that failed while running, 2 a command line that was
// wrong.
int main(int argc, char* argv[]) {
  vantrell::failWritesPastTheFileSizeLimit();
  // JSON goes out through std::cout only; unsynchronised it is buffered in large pieces.
  std::ios::sync_with_stdio(false);
  const Arguments all(argv, static_cast<std::size_t>(argc));
  if (all.size() < 2) {
    printUsage(stderr);
    return 2;
  }
  const std::string_view name = all[1];
  if (name == "--help" || name == "-h") {
    printUsage(stdout);
    return 0;
  }
  for (const auto& command : kCommands) {
    if (command.name != name) continue;
    // The first entry of a name runs it; later ones only add usage lines.
    try {
      const int status = command.run(all.subspan(2));
      // Output is buffered, so a full disk or closed pipe may show up only at this flush. Checking
      // it inside the try turns lost output into status 1 instead of an apparent success.
      if (!std::cout.flush()) throw std::runtime_error("cannot write standard output");
      return status;
    } catch (const UsageError& error) {
      // UsageError is itself a std::exception, so this handler has to stand before the general
      // one; otherwise mistakes would end with status 1 and no usage text.
      std::fprintf(stderr, "vantrell-tool: %s\n", error.what());
      printUsage(stderr);
      return 2;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "vantrell-tool: %s\n", error.what());
      return 1;
    }
  }
  // Reached only when no entry has the name, since a matching one returns from inside the loop.
  std::fprintf(stderr, "vantrell-tool: unknown command \"%.*s\"\n", static_cast<int>(name.size()), name.data());
  printUsage(stderr);
  return 2;
}
