// Start-up of the editor as a whole process, to its first shown main window,
// against a minimal Qt Widgets program that shows one empty window. The
// editor runs from a program folder holding the shipped plug-ins and 20
// further DLLs, since the About box lists them all at start-up.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common/ratio.h"
#include "tests/common/temp_dir.h"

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
  const std::filesystem::path built = VANTRELL_EDITOR_PATH;
  const vantrell::test::TempDir folder;
  std::filesystem::copy_file(built, folder / "Vantrell");
  for (const char* plugin : {"ex_cmd.dll", "im_cmd.dll"})
    std::filesystem::copy_file(built.parent_path() / plugin, folder / plugin);
  for (int i = 0; i < 20; ++i)
    std::filesystem::copy_file(built.parent_path() / "im_cmd.dll", folder / ("extra" + std::to_string(i) + ".dll"));
  const std::string editorPath = (folder / "Vantrell").string();
  auto editor = [&] { runToExit(editorPath.c_str(), {"--exit-after-show"}); };
  auto floor = [] { runToExit(VANTRELL_STARTUP_FLOOR_PATH, {}); };
  for (auto _ : state) editor();
  vantrell::bench::reportRatio(state, editor, floor, 5, 4);
}
BENCHMARK(BM_EditorStartup)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
