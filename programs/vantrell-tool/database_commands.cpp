/*
 * Carries out `db list`, `db add` and `db find`. databaseCommand picks a handler by the first
 * word; the handler parses the rest and throws UsageError for a wrong command line before any
 * database is opened. parseOptions splits the arguments, connectionString turns the result and an
 * access mode into the connection text, and withTable lends the opened table to a lambda whose
 * result becomes the exit status. recordJson prints whichever record the table stands on, so list
 * and find position the table first and add relies on storeProgram leaving it on the stored
 * record.
 */
#include "programs/vantrell-tool/database_commands.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/program_folder.h"
#include "core/database/database_connection.h"
#include "core/database/database_table.h"
#include "core/database/programs_table.h"
#include "programs/vantrell-tool/usage_error.h"

namespace vantrell::tool {
namespace {

struct Options {
  std::vector<std::string> positional;
  // Keys keep their leading dashes. The transparent comparator lets option() search by string_view
  // without building a string.
  std::map<std::string, std::string, std::less<>> values;
  bool extract = false;
};

// "--key VALUE" for the keys given, "--extract" alone; anything else starting
// with "--" is a mistake, the rest stays in order.
Options parseOptions(std::span<char*> arguments, std::initializer_list<std::string_view> keys) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Tested before the general branch because "--extract" is in the caller's key list too and
    // would otherwise swallow the next argument as its value. A command that doesn't list it falls
    // through to the unknown option error.
    if (argument == "--extract" && std::find(keys.begin(), keys.end(), argument) != keys.end()) {
      options.extract = true;
    } else if (std::find(keys.begin(), keys.end(), argument) != keys.end()) {
      if (i + 1 == arguments.size()) throw UsageError(std::string(argument) + " needs a value");
      // The increment steps over the value, which is taken as it stands even when it starts with
      // "--". A repeated key keeps its last value.
      options.values[std::string(argument)] = arguments[++i];
    } else if (argument.starts_with("--")) {
      throw UsageError("unknown option " + std::string(argument));
    } else {
      options.positional.emplace_back(argument);
    }
  }
  return options;
}

// An option left out and one given an empty text both come back empty, so a caller that must tell
// them apart asks `values` itself, as add and connectionString do.
std::string option(const Options& options, std::string_view key) {
  const auto found = options.values.find(key);
  return found == options.values.end() ? std::string() : found->second;
}

// The program folder's database unless --database names another file.
// An empty name (an unset shell variable) is a mistake, not that database.
std::string connectionString(const Options& options, AccessMode mode) {
  const auto file = options.values.find("--database");
  if (file == options.values.end())
    return programDatabaseConnectionString(programFolder() / kProgramDatabaseFileName, mode);
  if (file->second.empty()) throw UsageError("--database needs a file name");
  return programDatabaseConnectionString(file->second, mode);
}

// The record's number; null for a key that holds none, which a database
// made elsewhere can have.
nlohmann::ordered_json keyJson(const DatabaseTable& table) {
  const std::string key = table.text(programs::kProgID);
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  // The number must fill the whole text: "12" gives 12, while "12a" stops at the "a" and gives
  // null. Digits too large for 64 bits set the error and give null as well.
  if (error != std::errc() || end != key.data() + key.size() || key.empty()) return nullptr;
  return number;
}

nlohmann::ordered_json recordJson(const DatabaseTable& table) {
  const ProgramRecord program = currentProgram(table);
  // The ordered JSON type keeps the keys in the order written here; the plain one would sort them
  // by name.
  return {{"ProgID", keyJson(table)},
          {"ProgramName", program.programName},
          {"Executable", program.executable},
          {"Parameters", program.parameters},
          {"Extract", program.extract},
          {"Command1", program.command1},
          {"Command2", program.command2},
          {"Command3", program.command3}};
}

// Runs `work` on the opened table; both are closed afterwards in every case.
template <typename Work>
int withTable(const std::string& connectionString, Work work) {
  // The table is declared after the connection so that it is destroyed first, also when open() or
  // `work` throws.
  DatabaseConnection connection(connectionString);
  DatabaseTable table(programs::kTable);
  connection.open();
  table.open(connection);
  return work(table);
}

int list(std::span<char*> arguments) {
  const Options options = parseOptions(arguments, {"--database"});
  if (!options.positional.empty()) throw UsageError("db list takes no names");
  return withTable(connectionString(options, AccessMode::Read), [](DatabaseTable& table) {
    // One record at a time, so a large catalogue is never held whole.
    std::cout << '[';
    // Doubles as the record of whether anything was printed: it starts with a line break until the
    // first record is out and with a comma from then on.
    const char* separator = "\n  ";
    for (table.first(); !table.eof(); table.next()) {
      std::cout << separator << recordJson(table).dump();
      separator = ",\n  ";
    }
    // With no records the brackets close up to "[]"; after at least one, the closing bracket gets
    // a line of its own.
    std::cout << (*separator == '\n' ? "]\n" : "\n]\n");
    return 0;
  });
}

int add(std::span<char*> arguments) {
  const Options options = parseOptions(
      arguments, {"--database", "--name", "--file", "--params", "--extract", "--command1", "--command2", "--command3"});
  if (!options.positional.empty()) throw UsageError("db add takes its values as options");
  if (!options.values.count("--name") || !options.values.count("--file"))
    throw UsageError("db add needs --name and --file");
  // Filled by position, so the order must follow the fields of ProgramRecord; two texts exchanged
  // here would still compile.
  const ProgramRecord program{
      option(options, "--name"),     option(options, "--file"),     option(options, "--params"),  options.extract,
      option(options, "--command1"), option(options, "--command2"), option(options, "--command3")};
  return withTable(connectionString(options, AccessMode::ReadWrite), [&](DatabaseTable& table) {
    storeProgram(table, program);
    // Read back from the table rather than from `program`, so the output has the record's key and
    // the texts as the table holds them.
    std::cout << recordJson(table).dump(2) << '\n';
    return 0;
  });
}

int find(std::span<char*> arguments) {
  const Options options = parseOptions(arguments, {"--database"});
  if (options.positional.size() != 1) throw UsageError("db find needs one program name");
  return withTable(connectionString(options, AccessMode::Read), [&](DatabaseTable& table) {
    if (!table.locate(programs::kProgramName, options.positional.front())) {
      // A name that isn't there is no usage error: standard output stays empty, the status is 1
      // and no usage text follows.
      std::cerr << "vantrell-tool: no program is named \"" << options.positional.front() << "\"\n";
      return 1;
    }
    std::cout << recordJson(table).dump(2) << '\n';
    return 0;
  });
}

}  // namespace

int databaseCommand(std::span<char*> arguments) {
  if (arguments.empty()) throw UsageError("db needs list, add or find");
  const std::string_view what = arguments.front();
  const auto rest = arguments.subspan(1);
  if (what == "list") return list(rest);
  if (what == "add") return add(rest);
  if (what == "find") return find(rest);
  throw UsageError("db knows list, add and find, not " + std::string(what));
}

}  // namespace vantrell::tool
