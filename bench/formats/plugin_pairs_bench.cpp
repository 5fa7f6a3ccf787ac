// Save and Open through the JSON, answer-file and winget plug-ins, against
// the fair floors of bench/common/fair_floors.h: the plug-in loaded and
// unloaded, the blocks the rows cross the plug-in boundary in, and a durable
// replacement of the file or a read of it with the rows kept. Save also
// reports the naive floor, the blocks and an unflushed write. An answer file holds at most 500
// commands, so its pair is measured at that size; the others at 10,000 rows.
#include <benchmark/benchmark.h>

#include "bench/common/fair_floors.h"
#include "bench/common/ratio.h"
#include "core/base/atomic_file.h"
#include "core/plugins/plugin_host.h"
#include "tests/common/temp_dir.h"

namespace {

using namespace vantrell;

const std::filesystem::path kProgramFolder = VANTRELL_PROGRAM_DIR;

Document rowsOf(int count) {
  Document document;
  document.setHeader({"Installing Programs", "%SystemDrive%\\Install\\", "1", true});
  for (int i = 0; i < count; ++i) {
    const bool extra = i % 25 != 0;
    document.append({extra ? "*" : "Application \"" + std::to_string(i) + "\" & <more>",
                     "%PP%setup" + std::to_string(i) + ".exe",
                     "/S /norestart /log=%TEMP%\\install" + std::to_string(i) + ".log"});
  }
  return document;
}

void saveThrough(benchmark::State& state, const char* plugin, const char* fileName, int rowCount) {
  test::TempDir dir;
  const Document document = rowsOf(rowCount);
  const std::vector<sdk::Row> rows = bench::sdkRows(document);
  const auto file = dir / fileName;
  auto save = [&] {
    std::filesystem::remove(file);
    saveWithPlugin(kProgramFolder / plugin, file.string(), document, 1);
  };
  save();
  std::string bytes;
  readWholeFile(file, bytes);
  for (auto _ : state) save();
  bench::reportRatio(
      state, save,
      [&] {
        std::filesystem::remove(dir / "floor");
        bench::saveFloor(rows, bytes, dir / "floor");
      },
      5, 3);
  bench::reportRatio(
      state, save,
      [&] {
        bench::makeAndDropBlocks(rows);
        bench::plainWrite(dir / "plain", bytes);
      },
      5, 3, "x_unflushed_write", "unflushed_write_ns");
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

// Open of an existing file into a document, as the editor does.
void openFile(benchmark::State& state, const char* reader, const std::filesystem::path& file) {
  const std::vector<sdk::Row> rows = loadWithPlugin(kProgramFolder / reader, file.string()).rows;
  auto open = [&] {
    Document document;
    openWithPlugin(kProgramFolder / reader, file.string(), document);
    benchmark::DoNotOptimize(document.rowCount());
  };
  for (auto _ : state) open();
  bench::reportRatio(state, open, [&] { bench::openFloor(file, rows); }, 15, 10);
}

void openThrough(benchmark::State& state, const char* writer, const char* reader, const char* fileName, int rowCount) {
  test::TempDir dir;
  const auto file = dir / fileName;
  saveWithPlugin(kProgramFolder / writer, file.string(), rowsOf(rowCount), 1);
  openFile(state, reader, file);
}

void BM_SaveJsonTenThousandRows(benchmark::State& state) { saveThrough(state, "ex_json.dll", "a.json", 10'000); }
BENCHMARK(BM_SaveJsonTenThousandRows)->Unit(benchmark::kMillisecond);

void BM_OpenJsonTenThousandRows(benchmark::State& state) {
  openThrough(state, "ex_json.dll", "im_json.dll", "a.json", 10'000);
}
BENCHMARK(BM_OpenJsonTenThousandRows)->Unit(benchmark::kMillisecond);

void BM_SaveAnswerFileFiveHundredRows(benchmark::State& state) { saveThrough(state, "ex_unattend.dll", "a.xml", 500); }
BENCHMARK(BM_SaveAnswerFileFiveHundredRows)->Unit(benchmark::kMillisecond);

void BM_OpenAnswerFileFiveHundredRows(benchmark::State& state) {
  openThrough(state, "ex_unattend.dll", "im_unattend.dll", "a.xml", 500);
}
BENCHMARK(BM_OpenAnswerFileFiveHundredRows)->Unit(benchmark::kMillisecond);

void BM_OpenWingetListTenThousandPackages(benchmark::State& state) {
  test::TempDir dir;
  std::string json = R"({"$schema": "https://aka.ms/winget-packages.schema.2.0.json", "Sources": [{"Packages": [)";
  for (int i = 0; i < 10'000; ++i)
    json += (i ? ",\n" : "\n") + std::string(R"(  {"PackageIdentifier": "Publisher)") + std::to_string(i) + ".App\"}";
  json += R"(], "SourceDetails": {"Name": "winget", "Type": "Microsoft.PreIndexed.Package"}}]})";
  const auto file = dir / "packages.json";
  test::writeFile(file, json);
  openFile(state, "im_winget.dll", file);
}
BENCHMARK(BM_OpenWingetListTenThousandPackages)->Unit(benchmark::kMillisecond);

}  // namespace
