// Save and Open of a 10,000-row document through ex_cmd.dll and im_cmd.dll.
// The rows fill 400 entries of 25 commands, within the format's 999 entries.
//
// x_floor compares with the fair floors of bench/common/fair_floors.h, what
// any Save or Open through the contract must do: load and unload a plug-in,
// make and drop the rows' blocks, and for Save put the bytes together and
// replace the file durably (write, fsync, rename, fsync of the folder), for
// Open read the file, find its lines and copy the rows into the document's
// memory. Save is also compared in CPU time of the calling thread
// (x_floor_cpu), where waiting for the disk does not count.
// x_plain compares with the naive floor: a plain write (no fsync) or a plain
// read of the same bytes, nothing else.
#include <benchmark/benchmark.h>

#include "bench/common/cpu_ratio.h"
#include "bench/common/fair_floors.h"
#include "bench/common/ratio.h"
#include "core/base/atomic_file.h"
#include "core/plugins/plugin_host.h"
#include "tests/common/temp_dir.h"

namespace {

using namespace vantrell;

const std::filesystem::path kProgramFolder = VANTRELL_PROGRAM_DIR;

Document tenThousandRows() {
  Document document;
  document.setHeader({"Installing Programs", "%cdrom%\\Install\\", "1", true});
  for (int i = 0; i < 10'000; ++i) {
    const bool extra = i % 25 != 0;
    document.append({extra ? "*" : "Application " + std::to_string(i), "%PP%setup" + std::to_string(i) + ".exe",
                     "/S /norestart /log=%TEMP%\\install" + std::to_string(i) + ".log"});
  }
  return document;
}

void BM_SaveTenThousandRows(benchmark::State& state) {
  test::TempDir dir;
  const Document document = tenThousandRows();
  const std::vector<sdk::Row> rows = bench::sdkRows(document);
  const auto file = dir / "saved.cmd";
  auto save = [&] { saveWithPlugin(kProgramFolder / "ex_cmd.dll", file.string(), document, 1); };
  save();
  std::string bytes;
  readWholeFile(file, bytes);
  for (auto _ : state) save();
  auto floor = [&] { bench::saveFloor(rows, bytes, dir / "floor.cmd"); };
  bench::reportRatio(state, save, floor, 5, 3);
  bench::reportCpuRatio(state, save, floor, 5, 3, "x_floor_cpu", "cpu_ns", "floor_cpu_ns");
  bench::reportRatio(
      state, save, [&] { bench::plainWrite(dir / "plain.cmd", bytes); }, 5, 3, "x_plain", "plain_ns");
}
BENCHMARK(BM_SaveTenThousandRows)->Unit(benchmark::kMillisecond);

void BM_OpenTenThousandRows(benchmark::State& state) {
  test::TempDir dir;
  const auto file = dir / "saved.cmd";
  const Document saved = tenThousandRows();
  saveWithPlugin(kProgramFolder / "ex_cmd.dll", file.string(), saved, 1);
  const std::vector<sdk::Row> rows = bench::sdkRows(saved);
  auto open = [&] {
    Document document;
    openWithPlugin(kProgramFolder / "im_cmd.dll", file.string(), document);
    benchmark::DoNotOptimize(document.rowCount());
  };
  auto readBytes = [&] {
    std::string bytes;
    readWholeFile(file, bytes);
    benchmark::DoNotOptimize(bytes);
  };
  for (auto _ : state) open();
  bench::reportRatio(state, open, [&] { bench::openFloor(file, rows); }, 5, 3);
  bench::reportRatio(state, open, readBytes, 5, 3, "x_plain", "plain_ns");
}
BENCHMARK(BM_OpenTenThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace
