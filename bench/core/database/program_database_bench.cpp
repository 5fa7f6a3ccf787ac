// Listing every name of a 100,000-program database with the records they
// stand for and finding programs by name, against bare SQLite queries of the
// names (with and without their row numbers) and an indexed lookup.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "bench/common/program_catalogue.h"
#include "bench/common/ratio.h"
#include "core/database/database_connection.h"
#include "core/database/database_table.h"
#include "core/database/programs_table.h"

namespace {

using namespace vantrell;

// Gives each benchmark a freshly built catalogue and two ways into it: the table under test and a
// bare SQLite handle for the floors. Members are built in declaration order, so dir must stay
// above file, whose initializer uses it, and connection above table, so that the table is
// destroyed first.
struct Catalogue {
  Catalogue() : file(bench::makeCatalogue(dir)) {
    connection.setConnectionString(programDatabaseConnectionString(file, AccessMode::Read));
    connection.open();
    table.open(connection);
    // A second, read-only connection to the same file, so the floor queries bypass the connection
    // and table being measured.
    sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  }
  ~Catalogue() { sqlite3_close(raw); }
  test::TempDir dir;
  std::filesystem::path file;
  DatabaseConnection connection;
  DatabaseTable table{programs::kTable};
  sqlite3* raw = nullptr;
};

void BM_ListProgramNames100000(benchmark::State& state) {
  Catalogue c;
  auto list = [&] {
    std::vector<std::pair<std::string, RecordPlace>> names;
    c.table.forEachText(programs::kProgramName, [&](std::string_view name, RecordPlace&& place) {
      names.emplace_back(name, std::move(place));
      return true;
    });
    benchmark::DoNotOptimize(names.data());
    return names.size();
  };
  for (auto _ : state) benchmark::DoNotOptimize(list());
  // One more pass outside the timed loop, just to report how many names were listed.
  state.counters["names"] = static_cast<double>(list());
  bench::reportRatio(
      state, list, [&] { benchmark::DoNotOptimize(bench::bareNamesWithRowNumbers(c.raw).size()); }, 5, 2);
  bench::reportRatio(
      state, list, [&] { benchmark::DoNotOptimize(bench::bareNames(c.raw).size()); }, 5, 2, "x_names_only",
      "names_only_floor_ns");
}
BENCHMARK(BM_ListProgramNames100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindProgramIn100000(benchmark::State& state) {
  Catalogue c;
  std::vector<std::string> wanted;
  // The highest index is 999 * 97 + 13 = 96916, so every name exists. Neither these indexes nor
  // the ones after them are multiples of 97, so the catalogue's repeats are not among them. For
  // example, i = 1 gives index 110 and "Program 71090 Installer".
  for (int i = 0; i < 1000; ++i) wanted.push_back(bench::catalogueName(i * 97 + 13));
  auto find = [&] {
    std::size_t found = 0;
    for (const auto& name : wanted)
      if (c.table.locate(programs::kProgramName, name)) found += currentProgram(c.table).executable.size();
    return found;
  };
  sqlite3_stmt* lookup = nullptr;
  // Prepared once and reused for every name, so the floor does not pay for parsing the SQL.
  sqlite3_prepare_v2(c.raw,
                     "SELECT ProgID, ProgramName, Executable, Parameters, Extract, Command1, Command2, Command3 "
                     "FROM Programs WHERE ProgramName = ?1 LIMIT 1",
                     -1, &lookup, nullptr);
  auto indexed = [&] {
    std::size_t found = 0;
    for (const auto& name : wanted) {
      // SQLITE_STATIC makes no copy of the name; wanted outlives each step.
      sqlite3_bind_text(lookup, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
      if (sqlite3_step(lookup) == SQLITE_ROW) {
        ProgramRecord record;
        // Entry n receives column n + 1, as ProgID in column 0 is not read. The null entry marks
        // Extract, the one column read as an integer.
        std::string* texts[] = {&record.programName, &record.executable, &record.parameters, nullptr,
                                &record.command1,    &record.command2,   &record.command3};
        for (int column = 1; column <= 7; ++column) {
          if (!texts[column - 1]) {
            record.extract = sqlite3_column_int(lookup, column) != 0;
            continue;
          }
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(lookup, column));
          // A NULL column yields a null pointer and zero bytes, hence the empty string in its
          // place.
          texts[column - 1]->assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(lookup, column)));
        }
        found += record.executable.size();
      }
      // A stepped statement must be reset before the next name can be bound.
      sqlite3_reset(lookup);
    }
    return found;
  };
  for (auto _ : state) benchmark::DoNotOptimize(find());
  // Both sides return the summed length of the executables found, so a differing total shows they
  // did not read the same records.
  if (find() != indexed()) state.SkipWithError("the two lookups disagree");
  bench::reportRatio(
      state, [&] { benchmark::DoNotOptimize(find()); }, [&] { benchmark::DoNotOptimize(indexed()); }, 7, 3);
  // Must come before c is destroyed, because sqlite3_close refuses to close a connection with an
  // unfinalized statement.
  sqlite3_finalize(lookup);
}
BENCHMARK(BM_FindProgramIn100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
