// Save and Open of a 10,000-row document through ex_cmd.dll and im_cmd.dll,
// against writing and reading the same bytes with plain file I/O. The rows
// fill 400 entries of 25 commands, within the format's 999 entries.
#include <benchmark/benchmark.h>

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

void plainWrite(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void BM_SaveTenThousandRows(benchmark::State& state) {
  test::TempDir dir;
  const Document document = tenThousandRows();
  const auto file = dir / "saved.cmd";
  auto save = [&] { saveWithPlugin(kProgramFolder / "ex_cmd.dll", file.string(), document, 1); };
  save();
  std::string bytes;
  readWholeFile(file, bytes);
  for (auto _ : state) save();
  bench::reportRatio(
      state, save, [&] { plainWrite(dir / "plain.cmd", bytes); }, 5, 3);
}
BENCHMARK(BM_SaveTenThousandRows)->Unit(benchmark::kMillisecond);

void BM_OpenTenThousandRows(benchmark::State& state) {
  test::TempDir dir;
  const auto file = dir / "saved.cmd";
  saveWithPlugin(kProgramFolder / "ex_cmd.dll", file.string(), tenThousandRows(), 1);
  auto open = [&] { benchmark::DoNotOptimize(loadWithPlugin(kProgramFolder / "im_cmd.dll", file.string())); };
  for (auto _ : state) open();
  bench::reportRatio(
      state, open,
      [&] {
        std::string bytes;
        readWholeFile(file, bytes);
        benchmark::DoNotOptimize(bytes);
      },
      5, 3);
}
BENCHMARK(BM_OpenTenThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace
