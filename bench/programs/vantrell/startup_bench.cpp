// Start-up of the editor as a whole process, to its first shown main window,
// against a minimal Qt Widgets program that shows one empty window.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common/ratio.h"

extern char** environ;

namespace {

void runToExit(const char* program, std::vector<std::string> args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program));
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error(std::string("cannot start ") + program);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(std::string(program) + " failed");
}

void BM_EditorStartup(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  auto editor = [] { runToExit(VANTRELL_EDITOR_PATH, {"--exit-after-show"}); };
  auto floor = [] { runToExit(VANTRELL_STARTUP_FLOOR_PATH, {}); };
  for (auto _ : state) editor();
  vantrell::bench::reportRatio(state, editor, floor, 5, 4);
}
BENCHMARK(BM_EditorStartup)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
