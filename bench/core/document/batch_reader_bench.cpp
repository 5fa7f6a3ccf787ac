// Reading a 50 MB install batch file, and the memory the read takes beyond the
// rows it produces. The fair floor (x_floor) is what any reader that keeps the
// rows must do: read the file in the same 64 KB pieces, split it into lines
// (CR, LF or CRLF, lines running across pieces included), and copy each
// line's quoted text into fresh memory with a small index entry per row. The
// naive floor (x_count_lines) only counts the lines with memchr.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/common/batch_file.h"
#include "bench/common/floor_rows.h"
#include "bench/common/ratio.h"
#include "core/base/atomic_file.h"
#include "core/base/line_breaks.h"
#include "core/document/batch_reader.h"
#include "tests/common/temp_dir.h"

namespace {

using namespace vantrell;
using bench::FloorRows;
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

// A line's row text: what stands between its first and last double quote.
void keepQuotedText(std::string_view line, FloorRows& rows) {
  const auto open = line.find('"');
  if (open == std::string_view::npos) return;
  const auto close = line.rfind('"');
  if (close > open) rows.add(line.substr(open + 1, close - open - 1));
}

std::size_t readRowsFloor(const std::filesystem::path& path) {
  FloorRows rows;
  std::string pending;
  readFileInPieces(path, [&](std::string_view piece) {
    while (!piece.empty()) {
      const char* brk = findLineBreak(piece.data(), piece.size());
      const auto length = static_cast<std::size_t>(brk - piece.data());
      if (length == piece.size()) {
        pending.append(piece);
        return;
      }
      if (pending.empty()) {
        keepQuotedText(piece.substr(0, length), rows);
      } else {
        keepQuotedText(pending.append(piece.substr(0, length)), rows);
        pending.clear();
      }
      piece.remove_prefix(length + 1);
    }
  });
  keepQuotedText(pending, rows);
  return rows.count();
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
      state, readIt, [&] { benchmark::DoNotOptimize(readRowsFloor(path)); }, 3, 1);
  bench::reportRatio(
      state, readIt, [&] { benchmark::DoNotOptimize(countLines(path)); }, 3, 1, "x_count_lines", "count_lines_ns");
  double rowsMb = 0;
  state.counters["overhead_mb"] = overheadBeyondRowsMb(path, rowsMb);
  state.counters["rows_mb"] = rowsMb;
  state.counters["file_mb"] = static_cast<double>(bytes) / 1048576.0;
}
BENCHMARK(BM_ReadBatchFile50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
