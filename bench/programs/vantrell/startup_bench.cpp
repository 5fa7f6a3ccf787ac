// Start-up of the editor as a whole process, from its start to its exit at
// the first turn of the event loop after the main window is shown. The editor
// runs from a program folder holding the shipped plug-ins and 20 further
// DLLs, since the About box lists them all at start-up, and its settings file
// as the first run left it.
//
// `x_floor` is against the fair floor (startup_floor with no argument): a Qt
// program showing what any editor window of this kind must show, a main
// window with a menu bar and a table with column header texts. `x_empty_window`
// is against the naive floor, a Qt program showing one empty window.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"

extern char** environ;

namespace {

struct RunTime {
  double wallNs;
  double cpuNs;  // user and system time of the process
};

RunTime runToExit(const char* program, std::vector<std::string> args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program));
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error(std::string("cannot start ") + program);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double wallNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(std::string(program) + " failed");
  auto ns = [](const timeval& t) { return t.tv_sec * 1e9 + t.tv_usec * 1e3; };
  return {wallNs, ns(usage.ru_utime) + ns(usage.ru_stime)};
}

// The best of many single runs of each program, alternating so that all
// three see the same machine load. On a busy machine the wall time waits for
// a processor; the CPU time, reported beside it, does not.
void BM_EditorStartup(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::filesystem::path built = VANTRELL_EDITOR_PATH;
  const vantrell::test::TempDir folder;
  std::filesystem::copy_file(built, folder / "Vantrell");
  for (const char* plugin : {"ex_cmd.dll", "im_cmd.dll"})
    std::filesystem::copy_file(built.parent_path() / plugin, folder / plugin);
  for (int i = 0; i < 20; ++i)
    std::filesystem::copy_file(built.parent_path() / "im_cmd.dll", folder / ("extra" + std::to_string(i) + ".dll"));
  const std::string editorPath = (folder / "Vantrell").string();
  auto editor = [&] { return runToExit(editorPath.c_str(), {"--exit-after-show"}); };
  auto fairFloor = [] { return runToExit(VANTRELL_STARTUP_FLOOR_PATH, {}); };
  auto emptyWindow = [] { return runToExit(VANTRELL_STARTUP_FLOOR_PATH, {"--empty-window"}); };
  for (auto _ : state) editor();

  RunTime best[3];
  for (RunTime& b : best) b = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  for (int round = 0; round < 30; ++round) {
    const RunTime runs[3] = {editor(), fairFloor(), emptyWindow()};
    for (int i = 0; i < 3; ++i) {
      best[i].wallNs = std::min(best[i].wallNs, runs[i].wallNs);
      best[i].cpuNs = std::min(best[i].cpuNs, runs[i].cpuNs);
    }
  }
  state.counters["editor_ms"] = best[0].wallNs / 1e6;
  state.counters["floor_ms"] = best[1].wallNs / 1e6;
  state.counters["x_floor"] = best[0].wallNs / best[1].wallNs;
  state.counters["x_floor_cpu"] = best[0].cpuNs / best[1].cpuNs;
  state.counters["x_empty_window"] = best[0].wallNs / best[2].wallNs;
  state.counters["x_empty_window_cpu"] = best[0].cpuNs / best[2].cpuNs;
}
BENCHMARK(BM_EditorStartup)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
