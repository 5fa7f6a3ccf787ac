// Reading every settings key from a file padded with 10,000 unrelated lines,
// against reading the same file's bytes once.
#include <benchmark/benchmark.h>

#include "bench/common/ratio.h"
#include "core/base/atomic_file.h"
#include "core/settings/settings.h"
#include "tests/common/temp_dir.h"

namespace {

using namespace vantrell;

std::string paddedSettingsFile() {
  std::string text = "[Recent]\r\n";
  for (int i = 0; i < 5000; ++i)
    text += "File" + std::to_string(i) + "=C:\\Documents\\Installs\\set" + std::to_string(i) + ".cmd\r\n";
  text +=
      "[FormMain]\r\nMax=0\r\nWidth=900\r\nHeight=500\r\nPosX=20\r\nPosY=30\r\nProgPath=%cdrom%\\Apps\\\r\n"
      "CMDOW=1\r\nTitle=Installing Programs\r\nIncrement=1\r\n[Notes]\r\n";
  for (int i = 0; i < 5000; ++i) text += "; note " + std::to_string(i) + " about nothing in particular\r\n";
  text +=
      "[Settings]\r\nLanguagefile=English\r\n[FormFromDatabase]\r\nPosX=1\r\nPosY=2\r\n[FormToDatabase]\r\nPosX=3\r\n"
      "PosY=4\r\n[Update]\r\nURL=http://127.0.0.1/\r\nFileName=update.inf\r\n[Version]\r\nProgram=3\r\nDatabase=4\r\n";
  return text;
}

void readEveryKey(const settings::Settings& s) {
  benchmark::DoNotOptimize(s.readStartup());
  benchmark::DoNotOptimize(s.readDialogPosition(settings::Dialog::FromDatabase));
  benchmark::DoNotOptimize(s.readDialogPosition(settings::Dialog::ToDatabase));
  benchmark::DoNotOptimize(s.readUpdateSource());
  benchmark::DoNotOptimize(s.readInstalledVersions());
}

void BM_ReadEverySettingsKey(benchmark::State& state) {
  test::TempDir dir;
  test::writeFile(dir / "Vantrell.ini", paddedSettingsFile());
  const settings::Settings s(ProfileFile(dir / "Vantrell.ini"), {1280, 800});
  auto floor = [&] {
    std::string bytes;
    readWholeFile(dir / "Vantrell.ini", bytes);
    benchmark::DoNotOptimize(bytes);
  };
  for (auto _ : state) readEveryKey(s);
  bench::reportRatio(
      state, [&] { readEveryKey(s); }, floor);
}
BENCHMARK(BM_ReadEverySettingsKey)->Unit(benchmark::kMicrosecond);

}  // namespace
