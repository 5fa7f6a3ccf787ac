// Listing a folder of 100,000 files with the mask "*.dll" and a no-op handler.
// The fair floor of a full search is readdir, each name compared with the
// mask, plus one statx per match (the attributes, times and size it reports
// need them); a names-only search has nothing to do beyond readdir and the
// comparison. The bare readdir loop is also reported for the full search, as
// `x_readdir`.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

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

bool isDll(const dirent& entry) {
  const std::size_t length = std::strlen(entry.d_name);
  return length >= 4 && std::strcmp(entry.d_name + length - 4, ".dll") == 0;
}

// What any search by name must do: list the folder and compare every name
// with the mask.
std::size_t readdirMatches(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(dir)) count += isDll(*entry);
  ::closedir(dir);
  return count;
}

// What any search reporting file facts must do beyond that: read the status
// of every match.
std::size_t readdirAndStatMatches(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (!isDll(*entry)) continue;
    struct statx st {};
    count += ::statx(::dirfd(dir), entry->d_name, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &st) == 0;
  }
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
  const std::string folder = dir.path().string();
  bench::reportRatio(
      state, [&] { finder.Execute(); }, [&] { benchmark::DoNotOptimize(readdirAndStatMatches(folder)); }, 5, 2);
  bench::reportRatio(
      state, [&] { finder.Execute(); }, [&] { benchmark::DoNotOptimize(bareReaddir(folder)); }, 5, 2, "x_readdir",
      "readdir_ns");
  finder.NeedsFileDetails = false;
  bench::reportRatio(
      state, [&] { finder.Execute(); }, [&] { benchmark::DoNotOptimize(readdirMatches(folder)); }, 5, 2,
      "x_names_only", "names_only_floor_ns");
}
BENCHMARK(BM_FindDllsIn100000Files)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
