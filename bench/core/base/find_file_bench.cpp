// Listing a folder of 100,000 files with the mask "*.dll" and a no-op handler,
// against a bare readdir loop over the same folder.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "bench/common/ratio.h"
#include "core/base/find_file.h"
#include "tests/common/temp_dir.h"

namespace {

using namespace vantrell;

// A program folder grown large: one file in ten is a plug-in.
void fillFolder(const std::filesystem::path& folder) {
  static const char* const kOther[] = {".txt", ".lng", ".chm", ".exe", ".ini", ".cmd", ".dat", ".log", ".bak"};
  for (int i = 0; i < 100'000; ++i) {
    const std::string name = "file" + std::to_string(i) + (i % 10 == 0 ? ".dll" : kOther[i % 9]);
    ::close(::open((folder / name).c_str(), O_CREAT | O_WRONLY, 0644));
  }
}

std::size_t bareReaddir(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  std::size_t count = 0;
  while (::readdir(dir)) ++count;
  ::closedir(dir);
  return count;
}

void BM_FindDllsIn100000Files(benchmark::State& state) {
  test::TempDir dir;
  fillFolder(dir.path());
  TFindFile finder;
  finder.setFileMask("*.dll");
  finder.RecurseDirectories = false;
  finder.RootDirectory = dir.path().string();
  std::size_t found = 0;
  finder.OnFileFound = [&](TFindFile&, const std::string&, const std::string&, const std::string&, TFileType, TDateTime,
                           TDateTime, TDateTime, std::uint32_t) { ++found; };
  for (auto _ : state) finder.Execute();
  state.counters["found"] = static_cast<double>(found / state.iterations());
  bench::reportRatio(
      state, [&] { finder.Execute(); }, [&] { benchmark::DoNotOptimize(bareReaddir(dir.path().string())); }, 5, 2);
}
BENCHMARK(BM_FindDllsIn100000Files)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
