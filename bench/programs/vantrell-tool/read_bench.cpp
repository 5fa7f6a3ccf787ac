// `vantrell-tool read` of a 50 MB batch file as a whole process writing its
// JSON to /dev/null, against the batch reader alone reading the same file
// into a document; and the tool's peak memory against what the rows hold.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <stdexcept>
#include <string>

#include "bench/common/batch_file.h"
#include "bench/common/ratio.h"
#include "core/document/batch_reader.h"
#include "tests/common/temp_dir.h"

extern char** environ;

namespace {

using namespace vantrell;

// Runs the tool with its output thrown away; answers its peak memory in MB.
double runToolRead(const std::string& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = VANTRELL_TOOL_PATH, command = "read", path = file;
  char* argv[] = {program.data(), command.data(), path.data(), nullptr};
  pid_t pid = 0;
  const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) throw std::runtime_error("cannot start vantrell-tool");
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("vantrell-tool read failed");
  return usage.ru_maxrss / 1024.0;
}

void BM_ToolRead50MB(benchmark::State& state) {
  test::TempDir dir;
  const auto path = dir / "big.cmd";
  bench::writeBatchFile(path);
  double peakMb = 0;
  auto tool = [&] { peakMb = runToolRead(path.string()); };
  Document document;
  auto reader = [&] {
    document = Document();
    BatchReader(document).readFile(path);
    benchmark::DoNotOptimize(document.rowCount());
  };
  for (auto _ : state) tool();
  bench::reportRatio(state, tool, reader, 6, 1);
  state.counters["peak_mb"] = peakMb;
  state.counters["rows_mb"] = static_cast<double>(bench::rowBytes(document)) / 1048576.0;
}
BENCHMARK(BM_ToolRead50MB)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
