// Reading a 50 MB install batch file, against counting its lines with memchr
// (reading the same bytes the same way), and the memory the read takes beyond
// the rows it produces.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "bench/common/batch_file.h"
#include "bench/common/ratio.h"
#include "core/document/batch_reader.h"
#include "tests/common/temp_dir.h"

namespace {

using namespace vantrell;
using bench::rowBytes;
using bench::writeBatchFile;

std::size_t countLines(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::string buffer(1 << 16, '\0');
  std::size_t lines = 0;
  for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
    const char* p = buffer.data();
    const char* end = p + got;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))))) ++p, ++lines;
  }
  ::close(fd);
  return lines;
}

long peakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Reads the file in a fresh process and reports, in MB, how much the peak
// memory grew beyond what the rows themselves hold.
double overheadBeyondRowsMb(const std::filesystem::path& path, double& rowsMb) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const long before = peakKilobytes();
    Document document;
    BatchReader(document).readFile(path);
    const double numbers[2] = {(peakKilobytes() - before) / 1024.0, rowBytes(document) / 1048576.0};
    if (::write(fds[1], numbers, sizeof numbers) != sizeof numbers) ::_exit(1);
    ::_exit(0);
  }
  ::close(fds[1]);
  double numbers[2] = {0, 0};
  const bool ok = ::read(fds[0], numbers, sizeof numbers) == sizeof numbers;
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  rowsMb = numbers[1];
  return ok ? numbers[0] - numbers[1] : -1;
}

void BM_ReadBatchFile50MB(benchmark::State& state) {
  test::TempDir dir;
  const auto path = dir / "big.cmd";
  writeBatchFile(path);
  const auto bytes = std::filesystem::file_size(path);
  auto readIt = [&] {
    Document document;
    BatchReader(document).readFile(path);
    benchmark::DoNotOptimize(document.rowCount());
  };
  for (auto _ : state) readIt();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  bench::reportRatio(
      state, readIt, [&] { benchmark::DoNotOptimize(countLines(path)); }, 3, 1);
  double rowsMb = 0;
  state.counters["overhead_mb"] = overheadBeyondRowsMb(path, rowsMb);
  state.counters["rows_mb"] = rowsMb;
  state.counters["file_mb"] = static_cast<double>(bytes) / 1048576.0;
}
BENCHMARK(BM_ReadBatchFile50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
