// Switching the language of the editor's five windows between two full
// language files, against reading the same file's bytes and parsing them; and
// choosing the current language again.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

#include "bench/common/qt_application.h"
#include "bench/common/ratio.h"
#include "core/base/atomic_file.h"
#include "core/localisation/ini_file.h"
#include "gui/editor/editor_windows.h"
#include "tests/common/temp_dir.h"
#include "tests/gui/common/scripted_desktop.h"

namespace {

using namespace vantrell;

// An editor over its own temporary folder holding both language files. The members' order matters:
// they are destroyed in reverse, so the windows go first, while the desktop and folder they were
// built with still exist.
struct Editor {
  Editor() {
    // The files are in place before the windows are created over the folder.
    for (const char* name : {"English.lng", "Deutsch.lng"})
      std::filesystem::copy_file(std::filesystem::path(VANTRELL_PROGRAM_DIR) / name, folder / name);
    windows = std::make_unique<EditorWindows>(EditorEnvironment{folder.path(), desktop, {1280, 800}});
  }
  TbsPolyglotManager& manager() { return windows->frmMain.bsPolyglotManager1(); }

  test::TempDir folder;
  test::ScriptedDesktop desktop;
  std::unique_ptr<EditorWindows> windows;
};

void BM_SwitchLanguageOfFiveWindows(benchmark::State& state) {
  bench::application();
  Editor editor;
  // The first flip chooses Deutsch and the next English. The flag outlives the timed loop, so the
  // flips run by reportRatio go on alternating and each one is a real change.
  bool german = false;
  const auto flip = [&] {
    german = !german;
    editor.manager().SetCurrentLang(german ? "Deutsch" : "English");
  };
  for (auto _ : state) flip();
  const std::filesystem::path file = editor.folder / "Deutsch.lng";
  // The floor reads and parses Deutsch.lng every time, also when the flip goes to English.
  bench::reportRatio(state, flip, [&] {
    std::string bytes;
    readWholeFile(file, bytes);
    benchmark::DoNotOptimize(TbsINIFile::fromText(bytes));
  });
}
BENCHMARK(BM_SwitchLanguageOfFiveWindows)->Unit(benchmark::kMicrosecond);

void BM_ChooseTheCurrentLanguageAgain(benchmark::State& state) {
  bench::application();
  Editor editor;
  // Done once untimed, so that even the first timed call asks for the language already in use.
  editor.manager().SetCurrentLang("Deutsch");
  for (auto _ : state) editor.manager().SetCurrentLang("Deutsch");
}
BENCHMARK(BM_ChooseTheCurrentLanguageAgain)->Unit(benchmark::kNanosecond);

}  // namespace
