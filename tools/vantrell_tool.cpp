// vantrell-tool: the editor's documents from the command line.
//   vantrell-tool read FILE.cmd...   prints the document the files make, as JSON
#include <cstdio>
#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/batch_reader.h"
#include "editor/settings.h"
#include "tools/document_json.h"

namespace {

using Arguments = std::span<char*>;

// Runs the command named first on the command line and turns its outcome into an exit status: 0
// for success, 1 for an error, 2 for wrong usage. main() finds the name in kCommands and hands the
// remaining arguments to the function stored there. Commands report trouble by throwing, and a
// UsageError also brings up the usage text. The read command collects all its files in one
// document and prints that as JSON.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Starts from the built-in header, not from any settings file.
vantrell::Document freshDocument() {
  namespace fallback = vantrell::settings::fallback;
  vantrell::Document document;
  document.setHeader({std::string(fallback::kTitle), std::string(fallback::kProgPath),
                      std::string(fallback::kIncrement), fallback::kCmdow});
  return document;
}

// Printing waits until the last file has been read, so an exception on the way leaves standard
// output empty.
int readCommand(Arguments args) {
  if (args.empty()) throw UsageError("read needs at least one batch file");
  vantrell::Document document = freshDocument();
  vantrell::BatchReader reader(document);
  for (const char* file : args) reader.readFile(file);
  std::cout << vantrell::documentToJson(document).dump(2) << '\n';
  return 0;
}

struct Command {
  std::string_view name;
  std::string_view usage;
  int (*run)(Arguments);
};

// Both the lookup in main() and the usage text go through this table, so a new command needs only
// an entry here.
constexpr Command kCommands[] = {
    {"read", "read FILE.cmd...      print the document the batch files make, as JSON", readCommand},
};

void printUsage(std::FILE* to) {
  std::fprintf(to, "usage: vantrell-tool COMMAND [ARGUMENTS]\n");
  // A string_view need not end in a zero byte, so its length is passed along.
  for (const auto& c : kCommands) std::fprintf(to, "  %.*s\n", static_cast<int>(c.usage.size()), c.usage.data());
}

}  // namespace

int main(int argc, char* argv[]) {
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
    try {
      // Skips the program and command names: "vantrell-tool read a.cmd b.cmd" passes on two
      // arguments. UsageError has to be caught first, since it is a std::exception too.
      return command.run(all.subspan(2));
    } catch (const UsageError& error) {
      std::fprintf(stderr, "vantrell-tool: %s\n", error.what());
      printUsage(stderr);
      return 2;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "vantrell-tool: %s\n", error.what());
      return 1;
    }
  }
  std::fprintf(stderr, "vantrell-tool: unknown command \"%.*s\"\n", static_cast<int>(name.size()), name.data());
  printUsage(stderr);
  return 2;
}
